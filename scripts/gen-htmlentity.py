#!/usr/bin/env python3
"""Writes data/htmlentity.dat: the 252 character entities of HTML 4, one a line:
character, Tab, entity reference, Tab, description (lower-case Unicode character name). UTF-8.
Order: the four markup characters, the Latin-1 set, then the symbols and Greek letters by code point
(the entity chooser shows the first 108 lines)."""
import sys
import unicodedata
from html.entities import name2codepoint

names = dict(name2codepoint)
assert len(names) == 252, len(names)
markup = ['quot', 'amp', 'lt', 'gt']
latin1 = sorted((n for n, c in names.items() if 160 <= c <= 255), key=lambda n: names[n])
rest = sorted((n for n in names if n not in markup and n not in latin1), key=lambda n: names[n])
lines = []
for n in markup + latin1 + rest:
    ch = chr(names[n])
    lines.append('%s\t&%s;\t%s' % (ch, n, unicodedata.name(ch).lower()))
sys.stdout.buffer.write(('\r\n'.join(lines) + '\r\n').encode('utf-8'))
