#!/usr/bin/env python3
"""Writes the expected terminal files of the Daude export tests, record by record.

Each record is listed with its field values as the terminal must receive them; the fields are
padded with blanks or cut to their widths, encoded in Windows-1252 (unmappable characters as
"?") and ended by CR LF. Run it from this folder after changing a case on purpose.
"""
import os

WIDTHS = {
    "filstamm.mde": [4, 40, 40],
    "mabstamm.mde": [4, 40, 40],
    "artstamm.mde": [9, 3, 20, 7],
    "eanstamm.mde": [13, 9, 3],
    "wgrstamm.mde": [6, 7, 9],
}

FIL = [
    ("0001", "40213 Düsseldorf", "Königstraße 12"),
    ("0002", "", ""),
    ("0003", "20095 Hamburg", "Marktplatz"),
    ("0012", "79098 Freiburg im Breisgau an der Dreisam und am Rhein",
     "Am äußersten Ende der sehr langen Einkaufsstraße 1a"),
]
MAB = [
    ("0007", "Beispiel", "Anna"),
    ("0023", "Muster", "Ben"),
    ("12345", "Lang", ""),
    ("0005", "Nowak", "Łukasz"),
]

CASES = {
    # Default settings: supplier text, physical stock only, retail prices, no EAN file.
    "standard": {
        "artstamm.mde": [
            ("100100001", "XXX", "123 PF-01", "0000995"),
            ("100100002", "038", "123 P-2040", "0008995"),
            ("100100002", "039", "123 P-2040", "0008995"),
            ("100100002", "040", "123 P-2040", "0009495"),
            ("1001000050123", "041", "70002 L-77", "0011950"),
            ("1001000050123", "042", "70002 L-77", "0011950"),
            ("1001000050123", "000", "70002 L-77", "0011950"),
            ("1001000050123", "044", "70002 L-77", "0011950"),
            ("100100006", "XXX", "0 S-6", "0002995"),
            ("100100007", "XXX", "123 X-7", "0000000"),
        ],
        "eanstamm.mde": [],
        "wgrstamm.mde": [
            ("520100", "0000495", "100100001"),
            ("120100", "0001999", "1001000050123"),
            ("210100", "0000990", "100100006"),
        ],
    },
    # Order number, calculation prices, every article whatever its stock, EAN file.
    "bestellnr-kvk-alle": {
        "artstamm.mde": [
            ("100100001", "XXX", "B-4711", "0000950"),
            ("100100002", "038", "B-4712", "0008000"),
            ("100100002", "039", "B-4712", "0008000"),
            ("100100002", "040", "B-4712", "0008000"),
            ("100100003", "038", "B-4713", "0008995"),
            ("100100003", "039", "B-4713", "0008995"),
            ("100100003", "040", "B-4713", "0008995"),
            ("1001000050123", "041", "", "0000000"),
            ("1001000050123", "042", "", "0000000"),
            ("1001000050123", "000", "", "0000000"),
            ("1001000050123", "044", "", "0000000"),
            ("100100006", "XXX", "B-6", "0002550"),
            ("100100007", "XXX", "B-7", "0000000"),
        ],
        "eanstamm.mde": [
            ("4001001000019", "100100001", "000"),
            ("40100203", "100100002", "038"),
            ("4001002000018", "100100002", "038"),
            ("4001002000032", "100100002", "040"),
            ("4001003000017", "100100003", "038"),
            ("4001005000022", "1001000050123", "041"),
            ("4001005000053", "1001000050123", "044"),
            ("4001006000014", "100100006", "036"),
        ],
        "wgrstamm.mde": [
            ("520100", "0000950", "100100001"),
            ("110100", "0008995", "100100003"),
            ("120100", "0000000", "1001000050123"),
            ("999999", "0000000", ""),
            ("210100", "0002550", "100100006"),
        ],
    },
    # Feature 2, goods groups beginning with 12 left out, EAN file.
    "merkmal-wgn": {
        "artstamm.mde": [
            ("100100001", "XXX", "Glattleder", "0000995"),
            ("100100002", "038", "Leder", "0008995"),
            ("100100002", "039", "Leder", "0008995"),
            ("100100002", "040", "Leder", "0009495"),
            ("100100006", "XXX", "", "0002995"),
        ],
        "eanstamm.mde": [
            ("4001001000019", "100100001", "000"),
            ("40100203", "100100002", "038"),
            ("4001002000018", "100100002", "038"),
            ("4001002000032", "100100002", "040"),
            ("4001006000014", "100100006", "036"),
        ],
        "wgrstamm.mde": [
            ("520100", "0000495", "100100001"),
            ("210100", "0000990", "100100006"),
        ],
    },
}


def record(values, widths):
    out = b""
    for v, w in zip(values, widths, strict=True):
        b = v.encode("cp1252", errors="replace")
        out += b[:w].ljust(w, b" ")
    return out + b"\r\n"


def write(path, name, records):
    data = b"".join(record(r, WIDTHS[name]) for r in records) if records else b"\r\n"
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


for case, files in CASES.items():
    os.makedirs(case, exist_ok=True)
    write(case, "filstamm.mde", FIL)
    write(case, "mabstamm.mde", MAB)
    for name, records in files.items():
        write(case, name, records)
