#!/usr/bin/env python3
"""Writes data/css.xml: the properties of CSS level 2 grouped by subject, each with its keyword
values and placeholders in brackets ("[color]", "[length]", ...) for the value types."""
import sys
from xml.sax.saxutils import quoteattr

COLOR = ['[color]']
LEN = ['[length]']
PCT = ['[percentage]']
BSTYLE = ['none', 'hidden', 'dotted', 'dashed', 'solid', 'double', 'groove', 'ridge', 'inset', 'outset']
BWIDTH = ['thin', 'medium', 'thick'] + LEN
INH = ['inherit']
AURAL_CUE = ['[uri]', 'none']

G = [
    ('Box model', [
        ('margin', LEN + PCT + ['auto']),
        ('margin-top', LEN + PCT + ['auto']),
        ('margin-right', LEN + PCT + ['auto']),
        ('margin-bottom', LEN + PCT + ['auto']),
        ('margin-left', LEN + PCT + ['auto']),
        ('padding', LEN + PCT),
        ('padding-top', LEN + PCT),
        ('padding-right', LEN + PCT),
        ('padding-bottom', LEN + PCT),
        ('padding-left', LEN + PCT),
        ('border', BWIDTH + BSTYLE + COLOR),
        ('border-top', BWIDTH + BSTYLE + COLOR),
        ('border-right', BWIDTH + BSTYLE + COLOR),
        ('border-bottom', BWIDTH + BSTYLE + COLOR),
        ('border-left', BWIDTH + BSTYLE + COLOR),
        ('border-color', COLOR + ['transparent']),
        ('border-top-color', COLOR + ['transparent']),
        ('border-right-color', COLOR + ['transparent']),
        ('border-bottom-color', COLOR + ['transparent']),
        ('border-left-color', COLOR + ['transparent']),
        ('border-style', BSTYLE),
        ('border-top-style', BSTYLE),
        ('border-right-style', BSTYLE),
        ('border-bottom-style', BSTYLE),
        ('border-left-style', BSTYLE),
        ('border-width', BWIDTH),
        ('border-top-width', BWIDTH),
        ('border-right-width', BWIDTH),
        ('border-bottom-width', BWIDTH),
        ('border-left-width', BWIDTH),
    ]),
    ('Visual formatting', [
        ('display', ['inline', 'block', 'list-item', 'run-in', 'compact', 'marker', 'table',
                     'inline-table', 'table-row-group', 'table-header-group', 'table-footer-group',
                     'table-row', 'table-column-group', 'table-column', 'table-cell',
                     'table-caption', 'none']),
        ('position', ['static', 'relative', 'absolute', 'fixed']),
        ('top', LEN + PCT + ['auto']),
        ('right', LEN + PCT + ['auto']),
        ('bottom', LEN + PCT + ['auto']),
        ('left', LEN + PCT + ['auto']),
        ('float', ['left', 'right', 'none']),
        ('clear', ['none', 'left', 'right', 'both']),
        ('z-index', ['auto', '[integer]']),
        ('direction', ['ltr', 'rtl']),
        ('unicode-bidi', ['normal', 'embed', 'bidi-override']),
        ('width', LEN + PCT + ['auto']),
        ('min-width', LEN + PCT),
        ('max-width', LEN + PCT + ['none']),
        ('height', LEN + PCT + ['auto']),
        ('min-height', LEN + PCT),
        ('max-height', LEN + PCT + ['none']),
        ('line-height', ['normal', '[number]'] + LEN + PCT),
        ('vertical-align', ['baseline', 'sub', 'super', 'top', 'text-top', 'middle', 'bottom',
                            'text-bottom'] + PCT + LEN),
    ]),
    ('Visual effects', [
        ('overflow', ['visible', 'hidden', 'scroll', 'auto']),
        ('clip', ['[shape]', 'auto']),
        ('visibility', ['visible', 'hidden', 'collapse']),
    ]),
    ('Generated content and lists', [
        ('content', ['[string]', '[uri]', '[counter]', 'attr([identifier])', 'open-quote',
                     'close-quote', 'no-open-quote', 'no-close-quote']),
        ('quotes', ['[string]', 'none']),
        ('counter-reset', ['[identifier]', '[integer]', 'none']),
        ('counter-increment', ['[identifier]', '[integer]', 'none']),
        ('marker-offset', LEN + ['auto']),
        ('list-style', ['disc', 'circle', 'square', 'decimal', 'none', 'inside', 'outside', '[uri]']),
        ('list-style-image', ['[uri]', 'none']),
        ('list-style-position', ['inside', 'outside']),
        ('list-style-type', ['disc', 'circle', 'square', 'decimal', 'decimal-leading-zero',
                             'lower-roman', 'upper-roman', 'lower-greek', 'lower-alpha',
                             'lower-latin', 'upper-alpha', 'upper-latin', 'hebrew', 'armenian',
                             'georgian', 'cjk-ideographic', 'hiragana', 'katakana',
                             'hiragana-iroha', 'katakana-iroha', 'none']),
    ]),
    ('Paged media', [
        ('size', LEN + ['auto', 'portrait', 'landscape']),
        ('marks', ['crop', 'cross', 'none']),
        ('page-break-before', ['auto', 'always', 'avoid', 'left', 'right']),
        ('page-break-after', ['auto', 'always', 'avoid', 'left', 'right']),
        ('page-break-inside', ['avoid', 'auto']),
        ('page', ['[identifier]', 'auto']),
        ('orphans', ['[integer]']),
        ('widows', ['[integer]']),
    ]),
    ('Colors and backgrounds', [
        ('color', COLOR),
        ('background', COLOR + ['transparent', '[uri]', 'none', 'repeat', 'repeat-x', 'repeat-y',
                                'no-repeat', 'scroll', 'fixed', 'top', 'center', 'bottom', 'left',
                                'right']),
        ('background-color', COLOR + ['transparent']),
        ('background-image', ['[uri]', 'none']),
        ('background-repeat', ['repeat', 'repeat-x', 'repeat-y', 'no-repeat']),
        ('background-attachment', ['scroll', 'fixed']),
        ('background-position', PCT + LEN + ['top', 'center', 'bottom', 'left', 'right']),
    ]),
    ('Fonts', [
        ('font', ['caption', 'icon', 'menu', 'message-box', 'small-caption', 'status-bar',
                  'normal', 'italic', 'oblique', 'small-caps', 'bold', '[length]', '[family-name]']),
        ('font-family', ['[family-name]', 'serif', 'sans-serif', 'cursive', 'fantasy', 'monospace']),
        ('font-style', ['normal', 'italic', 'oblique']),
        ('font-variant', ['normal', 'small-caps']),
        ('font-weight', ['normal', 'bold', 'bolder', 'lighter', '100', '200', '300', '400', '500',
                         '600', '700', '800', '900']),
        ('font-stretch', ['normal', 'wider', 'narrower', 'ultra-condensed', 'extra-condensed',
                          'condensed', 'semi-condensed', 'semi-expanded', 'expanded',
                          'extra-expanded', 'ultra-expanded']),
        ('font-size', ['xx-small', 'x-small', 'small', 'medium', 'large', 'x-large', 'xx-large',
                       'larger', 'smaller'] + LEN + PCT),
        ('font-size-adjust', ['[number]', 'none']),
    ]),
    ('Text', [
        ('text-indent', LEN + PCT),
        ('text-align', ['left', 'right', 'center', 'justify', '[string]']),
        ('text-decoration', ['none', 'underline', 'overline', 'line-through', 'blink']),
        ('text-shadow', ['none', '[color]', '[length]']),
        ('letter-spacing', ['normal'] + LEN),
        ('word-spacing', ['normal'] + LEN),
        ('text-transform', ['capitalize', 'uppercase', 'lowercase', 'none']),
        ('white-space', ['normal', 'pre', 'nowrap']),
    ]),
    ('Tables', [
        ('caption-side', ['top', 'bottom', 'left', 'right']),
        ('table-layout', ['auto', 'fixed']),
        ('border-collapse', ['collapse', 'separate']),
        ('border-spacing', LEN),
        ('empty-cells', ['show', 'hide']),
        ('speak-header', ['once', 'always']),
    ]),
    ('User interface', [
        ('cursor', ['[uri]', 'auto', 'crosshair', 'default', 'pointer', 'move', 'e-resize',
                    'ne-resize', 'nw-resize', 'n-resize', 'se-resize', 'sw-resize', 's-resize',
                    'w-resize', 'text', 'wait', 'help']),
        ('outline', ['[color]', 'invert'] + BSTYLE + BWIDTH),
        ('outline-color', ['[color]', 'invert']),
        ('outline-style', BSTYLE),
        ('outline-width', BWIDTH),
    ]),
    ('Aural', [
        ('volume', ['[number]', '[percentage]', 'silent', 'x-soft', 'soft', 'medium', 'loud',
                    'x-loud']),
        ('speak', ['normal', 'none', 'spell-out']),
        ('pause', ['[time]', '[percentage]']),
        ('pause-before', ['[time]', '[percentage]']),
        ('pause-after', ['[time]', '[percentage]']),
        ('cue', AURAL_CUE),
        ('cue-before', AURAL_CUE),
        ('cue-after', AURAL_CUE),
        ('play-during', ['[uri]', 'mix', 'repeat', 'auto', 'none']),
        ('azimuth', ['[angle]', 'left-side', 'far-left', 'left', 'center-left', 'center',
                     'center-right', 'right', 'far-right', 'right-side', 'behind', 'leftwards',
                     'rightwards']),
        ('elevation', ['[angle]', 'below', 'level', 'above', 'higher', 'lower']),
        ('speech-rate', ['[number]', 'x-slow', 'slow', 'medium', 'fast', 'x-fast', 'faster',
                         'slower']),
        ('voice-family', ['[family-name]', 'male', 'female', 'child']),
        ('pitch', ['[frequency]', 'x-low', 'low', 'medium', 'high', 'x-high']),
        ('pitch-range', ['[number]']),
        ('stress', ['[number]']),
        ('richness', ['[number]']),
        ('speak-punctuation', ['code', 'none']),
        ('speak-numeral', ['digits', 'continuous']),
    ]),
]

seen = set()
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<css>']
for group, props in G:
    out.append('  <group name=%s>' % quoteattr(group))
    for name, values in props:
        assert name not in seen, name
        seen.add(name)
        out.append('    <property name=%s>' % quoteattr(name))
        vals = []
        for v in values + INH:
            if v not in vals:
                vals.append(v)
        for v in vals:
            out.append('      <value name=%s/>' % quoteattr(v))
        out.append('    </property>')
    out.append('  </group>')
out.append('</css>')
sys.stdout.write('\n'.join(out) + '\n')
