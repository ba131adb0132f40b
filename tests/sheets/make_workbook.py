#!/usr/bin/python3
"""Writes a test workbook with openpyxl, a library independent of the code under test.

Usage: make_workbook.py OUT.xlsx  (cells as JSON on standard input)

The input is a list of [row, column, value] triples, counted from 1. A JSON string becomes
a text cell, a JSON number a number cell, and {"date": "YYYY-MM-DD"} a date cell shown as
dd/mm/yyyy.
"""
import datetime
import json
import sys

import openpyxl


def main():
    out = sys.argv[1]
    cells = json.load(sys.stdin)
    book = openpyxl.Workbook()
    sheet = book.active
    for row, column, value in cells:
        cell = sheet.cell(row=row, column=column)
        if isinstance(value, dict) and "date" in value:
            cell.value = datetime.datetime.strptime(value["date"], "%Y-%m-%d")
            cell.number_format = "dd/mm/yyyy"
        else:
            cell.value = value
            if isinstance(value, str):
                cell.data_type = "s"
    book.save(out)


if __name__ == "__main__":
    main()
