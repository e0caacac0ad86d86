#!/usr/bin/python3
"""Writes an interchange file of a chosen size (articles with their bar codes, stock and prices),
and the same records as one SQL transaction for the sqlite3 shell.

  gen.py MEGABYTES OUT.json OUT.sql       the records
  gen.py --long-text MEGABYTES OUT.json   one branch whose name is a text of that size
"""
import json
import sys


def records(target_bytes):
    """Yields (family, record) until about target_bytes of JSON were produced."""
    written = 0
    article = 0
    while written < target_bytes:
        article += 1
        rec = {"id": article, "client_no": 1, "article_number": "%08d" % article,
               "type_code": "1", "description": "Damen-Pumps Leder schwarz %d" % article,
               "short_text": "Pumps %d" % article, "goods_group_no": "1101",
               "size_run_id": "101", "supplier_partner_no": 7000 + article % 50,
               "supplier_article_no": "L-%06d" % article, "vat_code": 1, "season_no": 25}
        yield "articles", rec
        written += 300
        for pos in range(1, 6):
            yield "barcodes", {"article_id": article, "size_position": pos, "seq": 1,
                               "kind": "EAN", "code": "40%011d" % (article * 10 + pos)}
            yield "stock", {"article_id": article, "branch_no": 1, "size_position": pos,
                            "stock_kind": 1, "quantity": pos % 4, "purchase_value": 39.5}
            written += 200
        yield "prices", {"article_id": article, "branch_no": 0, "price_kind": "retail",
                         "first_position": 1, "last_position": 5, "amount": 89.95}
        written += 130


def sql_value(v):
    if isinstance(v, str):
        return "'" + v.replace("'", "''") + "'"
    return repr(v)


def main():
    if sys.argv[1] == "--long-text":
        size = int(sys.argv[2]) << 20
        with open(sys.argv[3], "w") as out:
            out.write('{"branches":[{"branch_no":1,"client_no":1,"name":"')
            chunk = "x" * (1 << 20)
            for _ in range(size >> 20):
                out.write(chunk)
            out.write('"}]}\n')
        return
    target = int(sys.argv[1]) << 20
    with open(sys.argv[3], "w") as sql:
        sql.write("BEGIN;\n")
        for family, rec in records(target):
            cols = ",".join(rec)
            vals = ",".join(sql_value(v) for v in rec.values())
            sql.write("INSERT INTO %s (%s) VALUES (%s);\n" % (family, cols, vals))
        sql.write("COMMIT;\n")
    # One pass over the records per family, so that nothing is held in memory.
    with open(sys.argv[2], "w") as out:
        out.write("{")
        for i, family in enumerate(["articles", "barcodes", "stock", "prices"]):
            out.write('%s\n"%s": [\n' % ("," if i else "", family))
            first = True
            for fam, rec in records(target):
                if fam != family:
                    continue
                out.write(("" if first else ",") + json.dumps(rec, ensure_ascii=False) + "\n")
                first = False
            out.write("]")
        out.write("}\n")

main()
