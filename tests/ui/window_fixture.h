#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "config/conf_ini.h"
#include "examples/beacon_builder.h"
#include "examples/sample_data.h"
#include "sources/kiss_framing.h"
#include "tests/support/temp_dir.h"
#include "ui/main_window.h"

namespace orva::test {

// Runs an open command and waits until the window has loaded its files: a
// load reads on a worker and ends with LoadFinished.
inline void OpenAndWait(ui::MainWindow& window, const std::function<void()>& open)
{
    QSignalSpy finished(&window, &ui::MainWindow::LoadFinished);
    open();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(60000));
}

// A fresh main window per test, started as the program starts it, with
// controls looked up by their object names.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() : window(std::make_unique<ui::MainWindow>())
    {
        window->ApplySettings(ConfIni{}, QString::fromStdString(dir.path() + "/"));
        window->SetGroupingKeyQuery([this] { return groupingKey; });
        // Tests that replace files they made themselves; the question has tests of its own.
        window->SetReplaceQuestion([](const QString&) { return ui::MainWindow::ReplaceAnswer::Replace; });
    }
    ~WindowTest() override { window->close(); }

    template <typename T = QWidget>
    T* Find(const QString& name) const
    {
        auto* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit* Text1(int i) const { return Find<QLineEdit>(QString("Text1_%1").arg(i)); }
    QString Text2() const { return Find<QLineEdit>("Text2")->text(); }
    QString Text4() const { return Find<QLineEdit>("Text4")->text(); }
    QString LabelText(const QString& name) const { return Find<QLabel>(name)->text(); }
    QScrollBar* Browser() const { return Find<QScrollBar>("HScroll1"); }
    // Picks the chart's axis as the operator does: 0 records, 1 time.
    void ChooseAxis(int index) const
    {
        auto* box = Find<QComboBox>("ChartAxis");
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // A KISS log of `frames` sample beacons, written into the test's folder.
    QString SampleLog(const std::string& name, int frames, int startHour = 8) const
    {
        samples::SampleShape shape;
        shape.frames = frames;
        shape.start = std::chrono::sys_days{std::chrono::year{2022} / 8 / 18} + std::chrono::hours{startHour};
        return QString::fromStdString(dir.Write(name, samples::SampleKissLog(shape)));
    }

    // Opens files with the KISS command as if chosen in the dialog.
    void OpenKiss(const QStringList& files)
    {
        window->SetOpenDialog([files](const QString&) { return std::optional<QStringList>(files); });
        OpenAndWait(*window, [this] { window->OpenKissFiles(); });
    }

    TempDir dir;
    bool groupingKey = false;
    std::unique_ptr<ui::MainWindow> window;
};

}  // namespace orva::test
