# Prints every cell of an .xlsx file that holds a value, read with openpyxl (independently of the
# program's writer): per sheet a line "# name dimension", then "cell|type|value|number format"
# row by row. Numbers are printed as Python's repr, texts as they are.
import sys
import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    out.append("# %s %s" % (ws.title, ws.dimensions))
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = repr(float(c.value)) if c.data_type == "n" else str(c.value)
            out.append("%s|%s|%s|%s" % (c.coordinate, c.data_type, v, c.number_format))
sys.stdout.write("\n".join(out) + "\n")
