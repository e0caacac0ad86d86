#!/usr/bin/env python3
"""Writes the expected tagged terminal files of the tests, line by line.

Each line is a tag and its fields as the terminal must receive them: every field cut or filled
with blanks to its width, encoded in Windows-1252 (unmappable characters as "?"), the line ended
by CR LF. "YYYYMMDD" stands for the day of the run. Run it from this folder after changing a case
on purpose.
"""
import os


def f(value, width):
    b = value.encode("cp1252", errors="replace")
    return b[:width].ljust(width, b" ")


def line(tag, *fields):
    return tag.encode() + b"".join(f(v, w) for v, w in fields) + b"\r\n"


def para(name, value):
    return line("#PARA#", (name, 8), (value, 40))


def arti(nr, kurz, lief, liefart, zweiter, bestell, text, merkmale, wg, gg):
    fields = [(nr, 35), (kurz, 8), (lief, 4), (liefart, 20), (zweiter, 4), (bestell, 20),
              (text, 35)]
    fields += [(m, 20) for m in merkmale] + [(wg, 20), (gg, 3)]
    return line("#ARTI#", *fields)


def prei(nr, art, von, bis, einheiten, cent):
    return line("#PREI#", (nr, 35), ("0000", 4), (art, 1), (von, 2), (bis, 2), (einheiten, 6),
                (cent, 2))


def groe(gg, pos, nr, kurz, lang):
    return line("#GROE#", (gg, 3), (pos, 3), (nr, 3), (kurz, 3), (lang, 7))


def etik(nummer, text, anzahl):
    return line("#ETIK#", (nummer, 20), (text, 35), (anzahl, 3))


def send(nummer, a, b, artnr, groesse, anzahl):
    return line("#SEND#", (nummer, 17), (a, 4), (b, 4), (artnr, 35), (groesse, 3), (anzahl, 6))


LANG_NR = "1001000030000000000000000000000000099"
NO_FEATURES = [""] * 6


def datei(preivis, faclassi, arti_lines, prei_lines, lief_lines, groe_lines, etik_lines,
          ps56_lines, send_lines):
    out = b"#VERS#0200\r\n"
    out += para("INV_VIS_", "J") + para("INVDVIS_", "N") + para("PREIVIS_", preivis)
    out += para("FA_VIS__", "N") + para("FACLASSI", faclassi) + para("ARTGRVIS", "N")
    out += para("ARTINVIS", "N") + para("BESTPRVI", "J") + para("STMDATUM", "YYYYMMDD")
    out += line("#FIL_#", ("0001", 4), ("Filiale Düsseldorf", 40), ("40213 Düsseldorf", 40))
    out += line("#FIL_#", ("0002", 4), ("LagerNord", 40), ("", 40))
    out += line("#FIL_#", ("0012", 4), ("Filiale Freiburg", 40),
                ("79098 Freiburg im Breisgau an der Dreisam und am Rhein", 40))
    for nr, name, vorname in [("000023", "Muster", "Ben"), ("1234567", "Lang", ""),
                              ("000005", "Nowak", "Łukasz")]:
        out += line("#MITA#", (nr, 6), (name, 40), (vorname, 40), ("", 20), ("", 60))
    out += b"".join(arti_lines)
    out += line("#AFMT#", ("SAISONARTIKEL", 8), ("Saisonartikel", 35))
    out += line("#AFMT#", ("STANDARD", 8), ("Standardartikel", 35))
    out += b"".join(prei_lines) + b"".join(lief_lines) + b"".join(groe_lines)
    out += line("#EFOR#", ("EAN", 40), ("c" * 13, 30)) + line("#EFOR#", ("UPC", 40), ("c" * 12, 30))
    out += b"".join(etik_lines) + b"".join(ps56_lines) + b"".join(send_lines)
    return out


ARTI_1001 = arti("100100001", "Pflege", "0123", "PF-01", "0045", "B-4711", "Schuhcremeschwarz",
                 NO_FEATURES, "Schuhpflege", "000")
ARTI_1002 = arti("100100002", "Pumps schwarz", "0123", "P-2040", "0000", "B-4712",
                 "Pumps Glattleder", ["schwarz", "Leder", "", "", "", "Italien"], "Damen Pumps",
                 "101")
ARTI_1003 = arti(LANG_NR, "Herren", "0000", "L-77", "0123", "", "Schnürschuh",
                 ["", "", "G", "", "", ""], "", "103")
ARTI_1004 = arti("100100004", "ohne", "0077", "", "0000", "", "ohne Bestand", NO_FEATURES,
                 "Damen Pumps",
                 "105")
ARTI_1005 = arti("100100005", "aus", "0000", "", "0077", "", "ausgeschlossene Warengruppe",
                 NO_FEATURES, "Ausgeschlossen", "105")
ARTI_1006 = arti("100100006", "Rest", "0000", "", "0000", "", "Größenlauf fehlt", NO_FEATURES,
                 "", "999")

LIEF_123 = line("#LIEF#", ("0123", 4), ("Schuhfabrik Beispiel", 40), ("", 40), ("", 40))
LIEF_45 = line("#LIEF#", ("0045", 4), ("Großhandel Nord", 40), ("", 40), ("", 40))
LIEF_77 = line("#LIEF#", ("0077", 4), ("Nur ausgeschlossene Artikel", 40), ("", 40), ("", 40))

GROE_000 = [groe("000", "001", "000", "XXX", "")]
GROE_101 = [groe("101", "001", "038", "38", "38"), groe("101", "002", "039", "39", "39"),
            groe("101", "003", "040", "40", "40 weit")]
# Positions are the suite's own, counted from 1: a run that begins at position 3 writes 3.
GROE_103 = [groe("103", "003", "041", "41", "41"), groe("103", "004", "042", "42", "42"),
            groe("103", "005", "435", "43½", "43 1/2 lang")]
GROE_105 = [groe("105", "001", "036", "", "")]

PRNR_1002 = [etik("100100002000", "Preisetikett", "002"),
             etik("100100002039", "Preisetikett 39", "001")]

PS56_1001 = line("#PS56#", ("520100", 6), ("0000495", 7), ("Pflege Sammelpreis", 35))
PS56_1003 = line("#PS56#", ("1201001", 6), ("1234567", 7),
                 ("Herren Sammelpreis mit einem sehr langen Text", 35))

CASES = {
    # Stock test on, goods groups beginning with 91 left out, EAN and foreign-code labels,
    # retail prices, open shipments wanted by the suite.
    "standard": datei(
        "J", "N",
        [ARTI_1001, ARTI_1002, ARTI_1003, ARTI_1006],
        [prei("100100001", "S", "01", "01", "000009", "95"),
         prei("100100002", "S", "01", "02", "000089", "95"),
         prei("100100002", "S", "03", "03", "000094", "95"),
         prei(LANG_NR, "S", "03", "04", "000119", "50"),
         prei(LANG_NR, "S", "05", "05", "001234", "56")],
        [LIEF_123, LIEF_45],
        GROE_000 + GROE_101 + GROE_103,
        PRNR_1002 + [
            # EAN and UPC codes that pass their check, size by size, then the QAZ codes.
            etik("4001001000019", "100100001", "001"),
            etik("40100203", "100100002", "001"),
            etik("400100200001", "100100002", "002"),
            etik("4001002000032", "100100002", "003"),
            etik("4001003000048", LANG_NR, "004"),
            etik("Q1002-39", "100100002", "002"),
            # Foreign codes.
            etik("LIEF-P2040-40", "100100002", "003"),
            etik("FREMDCODE-MIT-ZU-VIELEN-ZEICHEN", LANG_NR, "005"),
        ],
        [PS56_1001, PS56_1003],
        [send("SE-INNEN", "0001", "0001", "100100002", "038", "000004"),
         send("SE-INNEN", "0001", "0001", "100100002", "040", "000006"),
         send("SE-INNEN", "0002", "0001", LANG_NR, "042", "000007"),
         send("SE-ENDE", "0001", "0002", "100100001", "000", "000001"),
         send("SE-ENDE", "0003", "0000", "", "000", "000002")]),
    # Every article whatever its stock, calculation prices, no bar-code labels, no shipments.
    "kvk-alle": datei(
        "J", "J",
        [ARTI_1001, ARTI_1002, ARTI_1003, ARTI_1004, ARTI_1005, ARTI_1006],
        [prei("100100001", "K", "01", "01", "000009", "50"),
         prei("100100002", "K", "01", "03", "000080", "00")],
        [LIEF_123, LIEF_45, LIEF_77],
        GROE_000 + GROE_101 + GROE_103 + GROE_105,
        PRNR_1002 + [etik("100100004000", "ausgeschlossen", "001")],
        [PS56_1001,
         line("#PS56#", ("110100", 6), ("0007995", 7), ("ohne Bestand", 35)),
         line("#PS56#", ("910100", 6), ("0001999", 7), ("ausgeschlossene Gruppe", 35)),
         line("#PS56#", ("999999", 6), ("0000100", 7), ("ohne Artikel", 35)),
         PS56_1003],
        []),
}

for name, data in CASES.items():
    with open(name + ".mde", "wb") as out:
        out.write(data)
