#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the fixtures of tests/.

seeds.py SOURCE_DIR BUILD_DIR OUT_DIR makes OUT_DIR/<target>/ with: the calendar files of
tests/interchange/fixtures; the string literals of the tests (adjacent literals joined, as the
compiler joins them) sorted to the reader they were written for; a CSV file of our own header and
each row the tests write; and the built-in skins of the build, without their digest (the skin
target seals every input itself).
"""
import hashlib
import pathlib
import re
import sys

ESCAPES = {'n': b'\n', 'r': b'\r', 't': b'\t', '"': b'"', "'": b"'", '\\': b'\\', '?': b'?',
           'a': b'\a', 'b': b'\b', 'f': b'\f', 'v': b'\v'}


def decode(body):
    """The bytes of the body of a narrow C++ string literal."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out += c.encode()
            i += 1
            continue
        e = body[i + 1]
        if e == 'x':
            m = re.match(r'[0-9a-fA-F]+', body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in '01234567':
            m = re.match(r'[0-7]{1,3}', body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += ESCAPES.get(e, e.encode())
            i += 2
    return bytes(out)


def literal_groups(text):
    """Each run of adjacent string literals of a source file, joined."""
    groups, current, i, n = [], None, 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = n if i < 0 else i
        elif text.startswith('/*', i):
            i = text.find('*/', i) + 2
        elif c == "'" and not (i > 0 and text[i - 1].isdigit()):  # not a digit separator
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(text, i)
            i = m.end() if m else i + 1
        elif c == 'R' and text.startswith('R"', i) and not text[i - 1].isalnum():
            m = re.compile(r'R"([^(\s]*)\(').match(text, i)
            end = text.find(')' + m.group(1) + '"', m.end())
            piece = text[m.end():end].encode()
            current = (current or b'') + piece
            i = end + len(m.group(1)) + 2
            continue
        elif c == '"':
            m = re.compile(r'"((?:[^"\\\n]|\\.)*)"').match(text, i)
            current = (current or b'') + decode(m.group(1))
            i = m.end()
            continue
        elif c.isspace() or (c in 'u8' and text.startswith(('u8"', '8"'), i)):
            i += 1
            continue
        else:
            i += 1
        if current is not None:
            groups.append(current)
            current = None
    if current is not None:
        groups.append(current)
    return groups


def kind_of(data):
    """The reader a literal was written for, with the selector byte of the old-data target."""
    if b'BEGIN:VCALENDAR' in data:
        return 'calendar_import', b''
    if re.match(rb'(id,)?ksdate,', data) or b'\nid,ksdate,' in data:
        return 'reminder_csv', b''
    text = data.decode('utf-8', 'replace')
    if '农历提醒' in text:
        return 'old_data', b'\x00'
    if '姓名' in text and ',' in text:
        return 'old_data', b'\x01'
    if '内容' in text and ',' in text and '\n' in text:
        return 'old_data', b'\x02'
    if re.search(rb'^\s*\[[^\]\n]+\]', data, re.M) and b'=' in data:
        return 'config_ini', b''
    return None, b''


def main():
    source, build, out = (pathlib.Path(a) for a in sys.argv[1:4])
    seeds = {t: set() for t in ('config_ini', 'reminder_csv', 'calendar_import', 'old_data',
                                'skin_file')}
    for ics in sorted((source / 'tests/interchange/fixtures').glob('*.ics')):
        seeds['calendar_import'].add(ics.read_bytes())
    headers, rows = set(), set()
    for cpp in sorted((source / 'tests').rglob('*.cpp')) + sorted((source / 'tests').rglob('*.h')):
        for data in literal_groups(cpp.read_text(encoding='utf-8', errors='replace')):
            if len(data) < 8:
                continue
            target, selector = kind_of(data)
            if target:
                seeds[target].add(selector + data)
            if re.fullmatch(rb'(id,)?ksdate,[a-z,]+\r?\n', data):
                headers.add(data)
            elif re.match(rb'\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,', data) and data.endswith(b'\n'):
                rows.add(data)
    for header in headers:
        for row in rows:
            if header.count(b',') == row.count(b','):
                seeds['reminder_csv'].add(header + row)
    for skin in sorted((build / 'src/skin/skins').glob('*.cskn')):
        seeds['skin_file'].add(skin.read_bytes()[:-32])
    for target, datas in seeds.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for data in datas:
            (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)
        print(f'{target}: {len(datas)} seeds')


if __name__ == '__main__':
    main()
