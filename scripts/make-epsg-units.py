#!/usr/bin/env python3
"""Writes cloudlink/EpsgUnits.inc: the EPSG coordinate system numbers a LAS
file's GeoTIFF keys may give (1 to 32766), each with what the unit reader needs
to know of it: a projected system's length unit, a vertical system's length
unit, or that the system is geographic (latitudes and longitudes) or
geocentric. Read from PROJ's database; consecutive numbers of one kind and one
unit are one range, and the units are indexes into a list of factors (metres
per unit) taken from the database's unit table. The length units these systems
use are listed by their own EPSG numbers too, for the GeoTIFF unit keys, so
that a unit is known by its key exactly when it is known through a system.
  make-epsg-units.py [proj.db] [output]      writes the table
  make-epsg-units.py --rows [proj.db]        prints "version <EPSG version> 0", then
                                             "code kind factor" a line, every number,
                                             for the table's test
  make-epsg-units.py --units [proj.db]       prints "code factor" a line, every unit
                                             code the table lists, for its test"""
import os
import sqlite3
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DB = '/usr/share/proj/proj.db'
DEFAULT_OUT = os.path.join(ROOT, 'cloudlink', 'EpsgUnits.inc')
# GeoTIFF keys hold 16-bit numbers; 32767 and above are user-defined.
CODE_MOST = 32766
KINDS = {'projected': 'EP', 'vertical': 'EV', 'geographic': 'EG', 'geocentric': 'EC'}

LENGTH_SQL = '''
SELECT c.code, a.uom_code, u.conv_factor
  FROM {table} c
  JOIN axis a ON a.coordinate_system_auth_name = c.coordinate_system_auth_name
             AND a.coordinate_system_code = c.coordinate_system_code
  JOIN unit_of_measure u ON u.auth_name = a.uom_auth_name AND u.code = a.uom_code
 WHERE c.auth_name = 'EPSG'
'''
GEODETIC_SQL = "SELECT code, type FROM geodetic_crs WHERE auth_name = 'EPSG'"


def rows(db, unit_codes=None):
    """{code: (kind, factor)}; factor 0 for angles and geocentric systems.
    unit_codes, when given, gets {unit code: factor} of the units used."""
    out = {}
    con = sqlite3.connect('file:' + db + '?mode=ro', uri=True)
    for table, kind in (('projected_crs', 'projected'), ('vertical_crs', 'vertical')):
        units = {}
        for code, uom, factor in con.execute(LENGTH_SQL.format(table=table)):
            units.setdefault(int(code), set()).add((int(uom), float(factor)))
            if unit_codes is not None and 1 <= int(code) <= CODE_MOST:
                unit_codes[int(uom)] = float(factor)
        for code, found in units.items():
            if len(found) != 1:
                sys.exit('EPSG %d: axes in different units %s' % (code, sorted(found)))
            out[code] = (kind, next(iter(found))[1])
    for code, gtype in con.execute(GEODETIC_SQL):
        kind = 'geocentric' if gtype == 'geocentric' else 'geographic'
        out[int(code)] = (kind, 0.0)
    con.close()
    return {c: v for c, v in out.items() if 1 <= c <= CODE_MOST}


def version(db):
    """The EPSG dataset's version the database holds, e.g. "v10.076"."""
    con = sqlite3.connect('file:' + db + '?mode=ro', uri=True)
    found = con.execute("SELECT value FROM metadata WHERE key = 'EPSG.VERSION'").fetchone()
    con.close()
    return found[0] if found else 'unknown'


def write(db, path):
    unit_codes = {}
    table = rows(db, unit_codes)
    factors = sorted({f for kind, f in table.values() if f > 0}, key=lambda f: (f != 1.0, f))
    ranges = []
    for code in sorted(table):
        kind, factor = table[code]
        if ranges and ranges[-1][1] == code - 1 and ranges[-1][2:] == [kind, factor]:
            ranges[-1][1] = code
        else:
            ranges.append([code, code, kind, factor])
    lines = ['// Made by scripts/make-epsg-units.py from PROJ\'s database: do not edit.',
             '// The EPSG dataset it was made from.',
             'constexpr const char EPSG_TABLE_VERSION[] = "%s";' % version(db), '',
             '// Metres per unit of the length units of the systems below.',
             'constexpr double EPSG_FACTORS[] = {']
    lines += ['    %r,' % f for f in factors]
    lines += ['};', '',
              '// Numbers first to last, of one kind (EP projected, EV vertical, EG geographic,',
              '// EC geocentric); the unit an index into EPSG_FACTORS.',
              'constexpr stEpsgRange EPSG_RANGES[] = {']
    cells = ['{%d, %d, %s, %d},' % (first, last, KINDS[kind], factors.index(factor) if factor > 0 else 0)
             for first, last, kind, factor in ranges]
    for at in range(0, len(cells), 4):
        lines.append('    ' + ' '.join(cells[at:at + 4]))
    lines += ['};', '',
              '// The length units of those systems by their own numbers (the GeoTIFF unit',
              '// keys); the unit an index into EPSG_FACTORS.',
              'constexpr stEpsgUnit EPSG_UNITS[] = {']
    cells = ['{%d, %d},' % (code, factors.index(unit_codes[code])) for code in sorted(unit_codes)]
    for at in range(0, len(cells), 6):
        lines.append('    ' + ' '.join(cells[at:at + 6]))
    lines.append('};')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def main(argv):
    if argv and argv[0] == '--units':
        unit_codes = {}
        rows(argv[1] if len(argv) > 1 else DEFAULT_DB, unit_codes)
        for code in sorted(unit_codes):
            print('%d %r' % (code, unit_codes[code]))
        return 0
    if argv and argv[0] == '--rows':
        db = argv[1] if len(argv) > 1 else DEFAULT_DB
        table = rows(db)
        print('version %s 0' % version(db))
        for code in sorted(table):
            kind, factor = table[code]
            print('%d %s %r' % (code, kind, factor))
        return 0
    write(argv[0] if argv else DEFAULT_DB, argv[1] if len(argv) > 1 else DEFAULT_OUT)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
