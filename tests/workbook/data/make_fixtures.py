#!/usr/bin/python3
# Writes the small workbooks of these tests with independent writers (openpyxl, xlwt).
# Run once with Debian's /usr/bin/python3; the outputs are committed next to this script.
import datetime
import os

import openpyxl
import xlwt

here = os.path.dirname(os.path.abspath(__file__))

# Row by row: a number with decimals, an integer, a date, text wrapped in non-breaking
# spaces, an empty cell, a negative small number, a boolean, a large number.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Movimenti"
ws["A1"] = 1234.5
ws["B1"] = 42
ws["C1"] = datetime.datetime(2015, 4, 3)
ws["C1"].number_format = "dd/mm/yyyy"
ws["D1"] = "\u00a0 BONIFICO\u00a0DEL 03.04.15 \u00a0"
ws["F1"] = -0.25
ws["A2"] = True
ws["B2"] = 123456789012.34
ws["C2"] = datetime.datetime(2015, 4, 3, 10, 30, 0)
ws["C2"].number_format = "dd/mm/yyyy hh:mm"
ws["D2"] = 0.1 + 0.2
ws["E2"] = "testo"
second = wb.create_sheet("Secondo")
second["A1"] = "foglio due"
wb.save(os.path.join(here, "cells_openpyxl.xlsx"))

book = xlwt.Workbook()
sh = book.add_sheet("Movimenti")
sh.write(0, 0, 1234.5)
sh.write(0, 1, 42)
sh.write(0, 2, datetime.date(2015, 4, 3), xlwt.easyxf(num_format_str="dd/mm/yyyy"))
sh.write(0, 3, "\u00a0 BONIFICO\u00a0DEL 03.04.15 \u00a0")
sh.write(0, 5, -0.25)
sh.write(1, 1, 123456789012.34)
sh.write(1, 3, 0.1 + 0.2)
sh.write(1, 4, "testo")
sh2 = book.add_sheet("Secondo")
sh2.write(0, 0, "foglio due")
book.save(os.path.join(here, "cells_xlwt.xls"))

# Workbooks saved showing their second sheet: a converter reads the sheet that opens.
wb = openpyxl.Workbook()
wb.active.title = "Uno"
wb.active["A1"] = "primo"
two = wb.create_sheet("Due")
two["A1"] = "secondo"
wb.active = 1
wb.save(os.path.join(here, "active_second.xlsx"))

book = xlwt.Workbook()
book.add_sheet("Uno").write(0, 0, "primo")
sheet_two = book.add_sheet("Due")
sheet_two.write(0, 0, "secondo")
sheet_two.set_selected(True)
book.set_active_sheet(1)
book.save(os.path.join(here, "active_second.xls"))
