#!/usr/bin/python3
"""Writes VFPSITES.DBF and VFPSITES.FPT, a Visual FoxPro table (version byte
0x30) with the site table's fields, made by python3-dbf: its memo fields hold
4-byte binary block numbers, not the 10 ASCII digits of FoxPro 2 tables.
The header date is fixed so the files come out the same on every run.
Run it in this folder."""
import dbf

table = dbf.Table("VFPSITES.DBF",
                  "NAME C(64); LAT N(15,10); LON N(15,10); HGT N(15,7); OBSTR M; SELECTED L",
                  dbf_type="vfp", codepage="cp1252")
table.open(dbf.READ_WRITE)
table.append(("ALPHA", 45.5, -73.25, 120.5, "first memo", True))
table.append(("Beta", -33.875, 151.125, 5.0, "", False))
table.append(("Gamma", 1.0, 2.0, 3.0, "note", False))
table.close()

with open("VFPSITES.DBF", "r+b") as f:
    f.seek(1)
    f.write(bytes([126, 1, 2]))  # 2026-01-02
