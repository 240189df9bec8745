#!/usr/bin/env python3
"""Writes data/javascript.xml: the core objects of ECMAScript (5th edition) and their members."""
import sys
from xml.sax.saxutils import quoteattr

OBJ_PROTO = ['constructor', 'hasOwnProperty', 'isPrototypeOf', 'propertyIsEnumerable',
             'toLocaleString', 'toString', 'valueOf']
O = [
    ('Global', ['Infinity', 'NaN', 'undefined', 'decodeURI', 'decodeURIComponent', 'encodeURI',
                'encodeURIComponent', 'escape', 'eval', 'isFinite', 'isNaN', 'parseFloat',
                'parseInt', 'unescape']),
    ('Object', ['prototype', 'create', 'defineProperties', 'defineProperty', 'freeze',
                'getOwnPropertyDescriptor', 'getOwnPropertyNames', 'getPrototypeOf',
                'isExtensible', 'isFrozen', 'isSealed', 'keys', 'preventExtensions', 'seal']
     + OBJ_PROTO),
    ('Function', ['length', 'prototype', 'apply', 'bind', 'call', 'constructor', 'toString']),
    ('Array', ['length', 'prototype', 'isArray', 'concat', 'every', 'filter', 'forEach',
               'indexOf', 'join', 'lastIndexOf', 'map', 'pop', 'push', 'reduce', 'reduceRight',
               'reverse', 'shift', 'slice', 'some', 'sort', 'splice', 'toLocaleString',
               'toString', 'unshift']),
    ('String', ['length', 'prototype', 'fromCharCode', 'charAt', 'charCodeAt', 'concat',
                'indexOf', 'lastIndexOf', 'localeCompare', 'match', 'replace', 'search', 'slice',
                'split', 'substr', 'substring', 'toLocaleLowerCase', 'toLocaleUpperCase',
                'toLowerCase', 'toString', 'toUpperCase', 'trim', 'valueOf']),
    ('Boolean', ['prototype', 'toString', 'valueOf']),
    ('Number', ['MAX_VALUE', 'MIN_VALUE', 'NaN', 'NEGATIVE_INFINITY', 'POSITIVE_INFINITY',
                'prototype', 'toExponential', 'toFixed', 'toLocaleString', 'toPrecision',
                'toString', 'valueOf']),
    ('Math', ['E', 'LN10', 'LN2', 'LOG10E', 'LOG2E', 'PI', 'SQRT1_2', 'SQRT2', 'abs', 'acos',
              'asin', 'atan', 'atan2', 'ceil', 'cos', 'exp', 'floor', 'log', 'max', 'min', 'pow',
              'random', 'round', 'sin', 'sqrt', 'tan']),
    ('Date', ['prototype', 'UTC', 'now', 'parse', 'getDate', 'getDay', 'getFullYear', 'getHours',
              'getMilliseconds', 'getMinutes', 'getMonth', 'getSeconds', 'getTime',
              'getTimezoneOffset', 'getUTCDate', 'getUTCDay', 'getUTCFullYear', 'getUTCHours',
              'getUTCMilliseconds', 'getUTCMinutes', 'getUTCMonth', 'getUTCSeconds', 'setDate',
              'setFullYear', 'setHours', 'setMilliseconds', 'setMinutes', 'setMonth',
              'setSeconds', 'setTime', 'setUTCDate', 'setUTCFullYear', 'setUTCHours',
              'setUTCMilliseconds', 'setUTCMinutes', 'setUTCMonth', 'setUTCSeconds',
              'toDateString', 'toISOString', 'toJSON', 'toLocaleDateString', 'toLocaleString',
              'toLocaleTimeString', 'toString', 'toTimeString', 'toUTCString', 'valueOf']),
    ('RegExp', ['prototype', 'global', 'ignoreCase', 'lastIndex', 'multiline', 'source', 'exec',
                'test', 'toString']),
    ('Error', ['prototype', 'message', 'name', 'toString']),
    ('EvalError', ['prototype', 'message', 'name']),
    ('RangeError', ['prototype', 'message', 'name']),
    ('ReferenceError', ['prototype', 'message', 'name']),
    ('SyntaxError', ['prototype', 'message', 'name']),
    ('TypeError', ['prototype', 'message', 'name']),
    ('URIError', ['prototype', 'message', 'name']),
    ('JSON', ['parse', 'stringify']),
]
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<javascript>']
for name, members in O:
    out.append('  <object name=%s>' % quoteattr(name))
    for m in members:
        out.append('    <member name=%s/>' % quoteattr(m))
    out.append('  </object>')
out.append('</javascript>')
sys.stdout.write('\n'.join(out) + '\n')
