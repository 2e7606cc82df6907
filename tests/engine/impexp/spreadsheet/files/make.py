"""Writes the workbooks of this folder as other programs write them; run it here to make them again.

stated-a1.xlsx    openpyxl's sheet of a header and 150 rows, whose stated size is edited to "A1" as some writers state it.
mixed-column.xlsx openpyxl's column of numbers, booleans and texts, with a date, a time and a timestamp among them.
shift-jis.xls     an older version's workbook in the Shift JIS code page, written by ssconvert under a Japanese locale,
                  with a sheet named in Japanese (the machine needs the locale ja_JP.UTF-8 for it).
"""
import datetime
import os
import re
import subprocess
import tempfile
import zipfile

import openpyxl


def stated_a1():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Stock"
    sheet.append(["Item", "Count"])
    for number in range(1, 151):
        sheet.append([f"item {number}", number])
    with tempfile.TemporaryDirectory() as folder:
        written = os.path.join(folder, "book.xlsx")
        book.save(written)
        with zipfile.ZipFile(written) as source, zipfile.ZipFile("stated-a1.xlsx", "w", zipfile.ZIP_DEFLATED) as out:
            for item in source.infolist():
                data = source.read(item.filename)
                if item.filename == "xl/worksheets/sheet1.xml":
                    data, count = re.subn(rb'<dimension ref="[^"]*"', b'<dimension ref="A1"', data)
                    assert count == 1
                out.writestr(item, data)


def mixed_column():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Mixed"
    sheet.append(["Value"])
    for value in [1, 2.5, datetime.date(2023, 3, 15), 4, True, datetime.time(6, 30), 7, "text",
                  datetime.datetime(2020, 1, 2, 3, 4, 5), 10, 11]:
        sheet.append([value])
    book.save("mixed-column.xlsx")


def shift_jis():
    book = openpyxl.Workbook()
    book.active.title = "Intro"
    book.active["A1"] = "skip"
    sales = book.create_sheet("売上")
    sales.append(["品名", "数量"])
    sales.append(["お茶", 3])
    sales.append(["東京の水", 12.5])
    with tempfile.TemporaryDirectory() as folder:
        written = os.path.join(folder, "book.xlsx")
        book.save(written)
        japanese = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", written, "shift-jis.xls"], env=japanese,
                       check=True, stderr=subprocess.DEVNULL)


stated_a1()
mixed_column()
shift_jis()
