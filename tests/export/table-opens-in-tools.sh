#!/bin/sh
# The bundled sample as a table: Python's csv module reads the values of the
# JSON Lines export from it, and LibreOffice Calc, where it is installed,
# opens it with its default import as dates and numbers.
# Usage: table-opens-in-tools.sh ORVA_DECODE SAMPLE.kss WORK_DIR PYTHON3
set -eu
decode=$1 sample=$2 work=$3 python=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
"$decode" "$sample" --table "$work/table.csv" --jsonl "$work/frames.jsonl" >/dev/null
if soffice=$(command -v soffice || command -v libreoffice); then
    # A profile of its own: no desktop settings, no clash with a running Calc.
    HOME="$work" "$soffice" --headless --norestore "-env:UserInstallation=file://$work/profile" \
        --convert-to fods --outdir "$work" "$work/table.csv" >/dev/null 2>&1
    exec "$python" "$here/table_check.py" "$work/table.csv" "$work/frames.jsonl" "$work/table.fods"
fi
echo "table-opens-in-tools: LibreOffice is not installed; checking with Python's csv module only"
exec "$python" "$here/table_check.py" "$work/table.csv" "$work/frames.jsonl"
