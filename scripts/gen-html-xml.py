#!/usr/bin/env python3
"""Writes data/html.xml: the elements of HTML 4.01 (loose DTD) in alphabetical order, each with its
attributes (alphabetical), the values the DTD enumerates, and endtag="yes" unless the end tag is
forbidden. Element lookup depends on the alphabetical order: keep it."""
import sys
from xml.sax.saxutils import quoteattr

CORE = ['id', 'class', 'style', 'title']
I18N = ['lang', 'dir']
EVENTS = ['onclick', 'ondblclick', 'onmousedown', 'onmouseup', 'onmouseover', 'onmousemove',
          'onmouseout', 'onkeypress', 'onkeydown', 'onkeyup']
ATTRS = CORE + I18N + EVENTS
FOCUS = ['accesskey', 'tabindex', 'onfocus', 'onblur']
CELLHALIGN = ['align', 'char', 'charoff']
CELLVALIGN = ['valign']

VALUES = {
    'dir': ['ltr', 'rtl'],
    'valign': ['top', 'middle', 'bottom', 'baseline'],
    'shape': ['rect', 'circle', 'poly', 'default'],
    'frame': ['void', 'above', 'below', 'hsides', 'lhs', 'rhs', 'vsides', 'box', 'border'],
    'rules': ['none', 'groups', 'rows', 'cols', 'all'],
    'scope': ['row', 'col', 'rowgroup', 'colgroup'],
    'method': ['get', 'post'],
    'enctype': ['application/x-www-form-urlencoded', 'multipart/form-data'],
    'frameborder': ['1', '0'],
    'scrolling': ['yes', 'no', 'auto'],
    'valuetype': ['data', 'ref', 'object'],
    'clear': ['left', 'all', 'right', 'none'],
    'target': ['_blank', '_self', '_parent', '_top'],
}
BOOLEAN = ['checked', 'compact', 'declare', 'defer', 'disabled', 'ismap', 'multiple', 'nohref',
           'noresize', 'noshade', 'nowrap', 'readonly', 'selected']
ALIGN_BLOCK = ['left', 'center', 'right', 'justify']
ALIGN_IMG = ['top', 'middle', 'bottom', 'left', 'right']
ALIGN_CAPTION = ['top', 'bottom', 'left', 'right']
ALIGN_CELL = ['left', 'center', 'right', 'justify', 'char']
ALIGN_TABLE = ['left', 'center', 'right']

# element: (attributes, align values or None, end tag required)
E = {}
def el(name, attrs, align=None, endtag=True, values=None):
    E[name] = (attrs, align, endtag, values or {})

PHRASE = ['abbr', 'acronym', 'b', 'big', 'center', 'cite', 'code', 'dd', 'dfn', 'dt', 'em', 'i',
          'kbd', 'noframes', 'noscript', 'fieldset', 's', 'samp', 'small', 'span', 'strike', 'strong',
          'sub', 'sup', 'tt', 'u', 'var', 'address']
for n in PHRASE:
    el(n, ATTRS)
el('a', ATTRS + FOCUS + ['charset', 'type', 'name', 'href', 'hreflang', 'target', 'rel', 'rev',
                         'shape', 'coords'])
el('applet', CORE + ['codebase', 'archive', 'code', 'object', 'alt', 'name', 'width', 'height',
                     'align', 'hspace', 'vspace'], ALIGN_IMG)
el('area', ATTRS + FOCUS + ['shape', 'coords', 'href', 'nohref', 'alt', 'target'], endtag=False)
el('base', ['href', 'target'], endtag=False)
el('basefont', ['id', 'size', 'color', 'face'], endtag=False)
el('bdo', CORE + I18N)
el('blockquote', ATTRS + ['cite'])
el('body', ATTRS + ['onload', 'onunload', 'background', 'bgcolor', 'text', 'link', 'vlink', 'alink'])
el('br', CORE + ['clear'], endtag=False)
el('button', ATTRS + FOCUS + ['name', 'value', 'type', 'disabled'],
   values={'type': ['button', 'submit', 'reset']})
el('caption', ATTRS + ['align'], ALIGN_CAPTION)
el('col', ATTRS + ['span', 'width'] + CELLHALIGN + CELLVALIGN, ALIGN_CELL, endtag=False)
el('colgroup', ATTRS + ['span', 'width'] + CELLHALIGN + CELLVALIGN, ALIGN_CELL)
el('del', ATTRS + ['cite', 'datetime'])
el('ins', ATTRS + ['cite', 'datetime'])
el('dir', ATTRS + ['compact'])
el('menu', ATTRS + ['compact'])
el('div', ATTRS + ['align'], ALIGN_BLOCK)
el('dl', ATTRS + ['compact'])
el('font', CORE + I18N + ['size', 'color', 'face'])
el('form', ATTRS + ['action', 'method', 'enctype', 'accept', 'name', 'onsubmit', 'onreset', 'target',
                    'accept-charset'])
el('frame', CORE + ['longdesc', 'name', 'src', 'frameborder', 'marginwidth', 'marginheight',
                    'noresize', 'scrolling'], endtag=False)
el('frameset', CORE + ['rows', 'cols', 'onload', 'onunload'])
for n in range(1, 7):
    el('h%d' % n, ATTRS + ['align'], ALIGN_BLOCK)
el('head', I18N + ['profile'])
el('hr', ATTRS + ['align', 'noshade', 'size', 'width'], ALIGN_TABLE, endtag=False)
el('html', I18N + ['version'])
el('iframe', CORE + ['longdesc', 'name', 'src', 'frameborder', 'marginwidth', 'marginheight',
                     'scrolling', 'align', 'height', 'width'], ALIGN_IMG)
el('img', ATTRS + ['src', 'alt', 'longdesc', 'name', 'height', 'width', 'usemap', 'ismap', 'align',
                   'border', 'hspace', 'vspace'], ALIGN_IMG, endtag=False)
el('input', ATTRS + FOCUS + ['type', 'name', 'value', 'checked', 'disabled', 'readonly', 'size',
                             'maxlength', 'src', 'alt', 'usemap', 'ismap', 'onselect', 'onchange',
                             'accept', 'align'], ALIGN_IMG, endtag=False,
   values={'type': ['text', 'password', 'checkbox', 'radio', 'submit', 'reset', 'file', 'hidden',
                    'image', 'button']})
el('isindex', CORE + I18N + ['prompt'], endtag=False)
el('label', ATTRS + ['for', 'accesskey', 'onfocus', 'onblur'])
el('legend', ATTRS + ['accesskey', 'align'], ALIGN_CAPTION)
el('li', ATTRS + ['type', 'value'])
el('link', ATTRS + ['charset', 'href', 'hreflang', 'type', 'rel', 'rev', 'media', 'target'],
   endtag=False)
el('map', ATTRS + ['name'])
el('meta', I18N + ['http-equiv', 'name', 'content', 'scheme'], endtag=False)
el('object', ATTRS + ['declare', 'classid', 'codebase', 'data', 'type', 'codetype', 'archive',
                      'standby', 'height', 'width', 'usemap', 'name', 'tabindex', 'align', 'border',
                      'hspace', 'vspace'], ALIGN_IMG)
el('ol', ATTRS + ['type', 'compact', 'start'], values={'type': ['1', 'a', 'A', 'i', 'I']})
el('optgroup', ATTRS + ['disabled', 'label'])
el('option', ATTRS + ['selected', 'disabled', 'label', 'value'])
el('p', ATTRS + ['align'], ALIGN_BLOCK)
el('param', ['id', 'name', 'value', 'valuetype', 'type'], endtag=False)
el('pre', ATTRS + ['width'])
el('q', ATTRS + ['cite'])
el('script', ['charset', 'type', 'language', 'src', 'defer', 'event', 'for'],
   values={'type': ['text/javascript'], 'language': ['JavaScript']})
el('select', ATTRS + ['name', 'size', 'multiple', 'disabled', 'tabindex', 'onfocus', 'onblur',
                      'onchange'])
el('style', I18N + ['type', 'media', 'title'], values={'type': ['text/css']})
el('table', ATTRS + ['summary', 'width', 'border', 'frame', 'rules', 'cellspacing', 'cellpadding',
                     'align', 'bgcolor'], ALIGN_TABLE)
for n in ['tbody', 'tfoot', 'thead']:
    el(n, ATTRS + CELLHALIGN + CELLVALIGN, ALIGN_CELL)
for n in ['td', 'th']:
    el(n, ATTRS + ['abbr', 'axis', 'headers', 'scope', 'rowspan', 'colspan', 'nowrap', 'bgcolor',
                   'width', 'height'] + CELLHALIGN + CELLVALIGN, ALIGN_CELL)
el('textarea', ATTRS + FOCUS + ['name', 'rows', 'cols', 'disabled', 'readonly', 'onselect',
                                'onchange'])
el('title', I18N)
el('tr', ATTRS + CELLHALIGN + CELLVALIGN + ['bgcolor'], ALIGN_CELL)
el('ul', ATTRS + ['type', 'compact'], values={'type': ['disc', 'square', 'circle']})

assert len(E) == 91, len(E)
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<html>']
for name in sorted(E):
    attrs, align, endtag, own = E[name]
    out.append('  <element name=%s endtag=%s>' % (quoteattr(name), quoteattr('yes' if endtag else 'no')))
    for a in sorted(set(attrs)):
        vals = own.get(a)
        if vals is None and a == 'align':
            vals = align
        if vals is None and a in BOOLEAN:
            vals = [a]
        if vals is None:
            vals = VALUES.get(a)
        if not vals:
            out.append('    <attribute name=%s/>' % quoteattr(a))
            continue
        out.append('    <attribute name=%s>' % quoteattr(a))
        for v in vals:
            out.append('      <value name=%s/>' % quoteattr(v))
        out.append('    </attribute>')
    out.append('  </element>')
out.append('</html>')
sys.stdout.write('\n'.join(out) + '\n')
