#!/usr/bin/env python3
"""The table export, read as the tools users open it with, equals JSON Lines.

Usage: table_check.py TABLE.csv FRAMES.jsonl [FLAT.fods]

Python's csv module reads the table; every row has the JSON Lines record's
time, number and values (state fields as their names). With a flat ODS
file converted from the table by LibreOffice's default import, the record
numbers and values must have arrived as numbers, every row in its own row.
"""
import csv
import json
import math
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print("table_check: " + message, file=sys.stderr)
    sys.exit(1)


def check_values(table_path, jsonl_path):
    with open(table_path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    with open(jsonl_path, encoding="utf-8") as f:
        records = [json.loads(line) for line in f]
    header, rows = rows[0], rows[1:]
    if header[:2] != ["time", "record"]:
        fail("header starts %r" % header[:2])
    if len(rows) != len(records) or not rows:
        fail("%d rows against %d JSON lines" % (len(rows), len(records)))
    keys = [name.split(" [")[0] for name in header[2:]]
    for row, record in zip(rows, records):
        if row[0] != (record["time"] or "") or int(row[1]) != record["record"]:
            fail("record %s: time or number %r" % (record["record"], row[:2]))
        for key, cell in zip(keys, row[2:]):
            value, text = record[key], record.get(key + "_text")
            if key == "heard_by":
                expected_ok = cell == ";".join(value)
            elif text is not None:
                expected_ok = cell == text
            elif value is None:
                expected_ok = cell == ""
            else:
                expected_ok = cell != "" and float(cell) == value
            if not expected_ok:
                fail("record %s, %s: table %r, JSON Lines %r / %r" % (record["record"], key, cell, value, text))
    return header, len(rows)


def check_calc(fods_path, header, count):
    ns = {
        "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
        "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    }
    value_type = "{%s}value-type" % ns["office"]
    repeated = "{%s}number-columns-repeated" % ns["table"]
    rows = ET.parse(fods_path).getroot().iter("{%s}table-row" % ns["table"])
    next(rows)  # the header
    checked = 0
    for row in rows:
        types = []
        for cell in row.findall("table:table-cell", ns):
            types += [cell.get(value_type)] * int(cell.get(repeated, "1"))
        if not any(types):
            continue
        checked += 1
        # Calc 7.4 takes ISO 8601 dates and times but not a zone suffix:
        # "...T08:14:05.123Z" stays text there, a date in later versions.
        if types[0] not in ("date", "string"):
            fail("Calc read a time as %s" % types[0])
        if types[1] != "float":
            fail("Calc read a record number as %s" % types[1])
        for name, kind in zip(header[2:], types[2:]):
            if kind not in ("float", "string", None):
                fail("Calc read %s as %s" % (name, kind))
            if kind == "string" and "[" in name:
                fail("Calc read %s, a number with a unit, as text" % name)
    if checked != count:
        fail("Calc shows %d rows of %d" % (checked, count))


def main():
    header, count = check_values(sys.argv[1], sys.argv[2])
    if len(sys.argv) > 3:
        check_calc(sys.argv[3], header, count)
    print("table_check: %d rows equal the JSON Lines export%s"
          % (count, " and open in Calc as numbers" if len(sys.argv) > 3 else ""))


if __name__ == "__main__":
    main()
