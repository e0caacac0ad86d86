#!/usr/bin/python3
"""Writes a stored answer of the association's service and the same rows as CSV, for the benchmark.

    gen.py categories N ANSWER.rim ROWS.csv    # N categories, three levels, parents first
    gen.py brands N ANSWER.rim ROWS.csv        # N brands

The CSV holds what the import books per row (categories: catID, Kennung, name; brands: linID,
name, description), so that the baseline loads the same rows.
"""
import csv
import sys

kind, n, answer, rows = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
op = 'GetCategories' if kind == 'categories' else 'GetBrands'

with open(answer, 'w', encoding='utf-8', newline='') as out, \
        open(rows, 'w', encoding='utf-8', newline='') as table:
    w = csv.writer(table)
    out.write('<?xml version="1.0" encoding="utf-8"?>\n<Envelope><Body><%sResponse>'
              '<%sResult><diffgram><DocumentElement>\n' % (op, op))
    if kind == 'categories':
        # 20 roots, up to 40 children each, the rest spread as grandchildren (at most 99 each).
        roots = 20
        children = min(40, max(1, (n - roots) // roots))
        made = 0
        ids = []

        def row(level, cat, parent, name, kennung):
            global made
            out.write('<GetCategoriesList><level>%d</level><catID>%d</catID><catParentID>%s'
                      '</catParentID><catNameDE>%s</catNameDE><catPublic>true</catPublic>'
                      '<SymbolURL>https://rim.example.invalid/s/%d.png</SymbolURL><ImageURL />'
                      '</GetCategoriesList>\n' % (level, cat, '' if parent < 0 else parent, name,
                                                  cat))
            w.writerow([cat, kennung, name])
            made += 1

        for r in range(1, roots + 1):
            row(1, r * 100000, -1, 'Bereich %d' % r, '%02d' % r)
        for r in range(1, roots + 1):
            for c in range(1, children + 1):
                if made >= n:
                    break
                row(2, r * 100000 + c * 1000, r * 100000, 'Gruppe %d.%d' % (r, c),
                    '%02d%02d' % (r, c))
                ids.append((r, c))
        per = (n - made + len(ids) - 1) // max(1, len(ids))
        for r, c in ids:
            for g in range(1, min(per, 99) + 1):
                if made >= n:
                    break
                row(3, r * 100000 + c * 1000 + g, r * 100000 + c * 1000,
                    'Art %d.%d.%d' % (r, c, g), '%02d%02d%02d' % (r, c, g))
    else:
        for i in range(1, n + 1):
            name = 'Marke %d' % i
            text = 'Beschreibung der Marke %d mit etwas Text, wie ihn der Verband liefert' % i
            out.write('<GetBrands><linID>%d</linID><linBrand>%s</linBrand><linInfoDE>%s</linInfoDE>'
                      '<linInfoEN>Brand %d</linInfoEN><linInfoFR /><linInfoIT /><linInfoNL />'
                      '<LogoURL>https://rim.example.invalid/logo/%d.png</LogoURL></GetBrands>\n'
                      % (i, name, text, i, i))
            w.writerow([i, name, text])
    out.write('</DocumentElement></diffgram></%sResult></%sResponse></Body></Envelope>\n'
              % (op, op))
