#!/usr/bin/env python3
"""Regenerates src/db/pinyin/phrases.txt, the reading table of ReadName.

Input: the Luna Pinyin dictionary of Rime (Debian package rime-data-luna-pinyin,
traditional characters, toneless syllables, weights), converted to simplified
characters with OpenCC (t2s), compared with ICU's per-character Han-Latin
readings (uconv, package icu-devtools). Needs:
    apt-get install rime-data-luna-pinyin opencc icu-devtools

The table keeps only what changes a reading:
  - single characters whose reading in the dictionary is clearly more frequent
    (at least twice as frequent) than ICU's;
  - phrases the program would read otherwise without them: from the
    characters' usual readings (the line above, or src/db/pinyin/exceptions.txt)
    or by its cut into the other phrases (segment() here, readRun() in
    src/db/pinyin.cpp: the two must agree).

Usage: make-phrase-table.py [--dict FILE] [--out FILE]
"""

import argparse
import subprocess
import sys
import unicodedata
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DICT = Path('/usr/share/rime-data/luna_pinyin.dict.yaml')
OUT = ROOT / 'src/db/pinyin/phrases.txt'
EXCEPTIONS = ROOT / 'src/db/pinyin/exceptions.txt'


def is_han(ch):
    return unicodedata.name(ch, '').startswith('CJK UNIFIED IDEOGRAPH') or \
        unicodedata.name(ch, '').startswith('CJK COMPATIBILITY IDEOGRAPH')


def read_dict(path):
    """[(text, [syllables], weight or None)] of the dictionary's entries."""
    text = path.read_text(encoding='utf-8')
    body = text.split('\n...\n', 1)[1]
    entries = []
    for line in body.splitlines():
        if not line or line.startswith('#'):
            continue
        cols = line.split('\t')
        if len(cols) < 2:
            continue
        syl = cols[1].split()
        if not all(is_han(c) for c in cols[0]) or len(syl) != len(cols[0]):
            continue
        if not all(s.isascii() and s.isalpha() and s.islower() for s in syl):
            continue
        weight = None
        if len(cols) > 2 and cols[2].endswith('%'):
            weight = float(cols[2][:-1])
        elif len(cols) > 2:
            weight = float(cols[2])
        entries.append((cols[0], syl, weight))
    return entries


def run_lines(cmd, lines):
    """Runs a filter over lines of text, one output line per input line."""
    out = subprocess.run(cmd, input='\n'.join(lines) + '\n', capture_output=True,
                         text=True, check=True).stdout.split('\n')
    out = out[:len(lines)]
    if len(out) != len(lines):
        sys.exit(f'{cmd[0]}: expected {len(lines)} lines, got {len(out)}')
    return out


def to_simplified(texts):
    return dict(zip(texts, run_lines(['opencc', '-c', 't2s.json'], texts)))


def plain_syllable(toned):
    """Toneless lower-case syllable, ü as v, as the program writes it."""
    out = []
    nfd = unicodedata.normalize('NFD', toned.strip().lower())
    for i, ch in enumerate(nfd):
        if ch == 'u' and i + 1 < len(nfd) and nfd[i + 1] == '\u0308':
            out.append('v')
        elif 'a' <= ch <= 'z':
            out.append(ch)
    return ''.join(out)


def icu_readings(chars):
    chars = sorted(chars)
    got = run_lines(['uconv', '-f', 'utf-8', '-t', 'utf-8', '-x', 'Han-Latin'], chars)
    return {c: plain_syllable(r) for c, r in zip(chars, got)}


def distribution(rows):
    """Readings of one entry text with their shares; unweighted rows share what
    the weighted ones leave (a text with a single reading has no weight)."""
    given = sum(w for _, w in rows if w is not None)
    bare = [r for r, w in rows if w is None]
    rest = max(100.0 - given, 0.0) / len(bare) if bare else 0.0
    dist = defaultdict(float)
    for r, w in rows:
        dist[r] += w if w is not None else max(rest, 1e-6)
    return dist


def best(dist, usual=None):
    """The reading with the highest share. The usual reading (ICU's, or the
    characters' for a phrase) stays unless another is clearly more frequent:
    the dictionary lists a simplified form's own old reading next to its
    traditional source (叶 xie, 葉 ye) and leaves many readings unweighted."""
    top = min(dist.items(), key=lambda kv: (-kv[1], kv[0]))
    if usual is not None and top[1] <= 2 * dist.get(usual, 0.0):
        return usual
    return top[0]


def segment(text, phrases, maxlen):
    """The program's segmentation: the fewest pieces, a piece being a known
    phrase or one character; among equals the longer piece first.
    Returns [(start, length)] of the phrases used."""
    n = len(text)
    cost = [0] * (n + 1)
    step = [1] * (n + 1)
    for i in range(n - 1, -1, -1):
        cost[i] = cost[i + 1] + 1
        step[i] = 1
        for ln in range(min(maxlen.get(text[i], 0), n - i), 1, -1):
            if text[i:i + ln] in phrases and cost[i + ln] + 1 < cost[i]:
                cost[i] = cost[i + ln] + 1
                step[i] = ln
    out, i = [], 0
    while i < n:
        if step[i] > 1:
            out.append((i, step[i]))
        i += step[i]
    return out


def read(text, phrases, maxlen, default):
    syl = [default(c) for c in text]
    for start, ln in segment(text, phrases, maxlen):
        syl[start:start + ln] = phrases[text[start:start + ln]]
    return syl


def read_exceptions(path):
    table = {}
    if path.exists():
        for line in path.read_text(encoding='utf-8').splitlines():
            line = line.split('#', 1)[0].strip()
            if line:
                text, reading = line.split('\t', 1)
                table[text] = reading.split()
    return table


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dict', type=Path, default=DICT)
    ap.add_argument('--out', type=Path, default=OUT)
    args = ap.parse_args()

    entries = read_dict(args.dict)
    simp = to_simplified(sorted({t for t, _, _ in entries}))

    # Readings per traditional text, then per simplified text: each
    # traditional source counts as much as any other.
    rows = defaultdict(list)
    for t, syl, w in entries:
        rows[t].append((' '.join(syl), w))
    per_simp = defaultdict(lambda: defaultdict(float))
    for t, r in rows.items():
        s = simp[t]
        if len(s) != len(t) or not all(is_han(c) for c in s):
            continue
        dist = distribution(r)
        total = sum(dist.values())
        for reading, share in dist.items():
            per_simp[s][reading] += share / total

    icu = icu_readings({c for s in per_simp for c in s})
    singles = {s: best(d, icu.get(s)) for s, d in per_simp.items() if len(s) == 1}

    char_table = {c: r for c, r in singles.items() if r != icu.get(c)}
    # Our exceptions for single characters change their usual reading: the
    # phrases are measured against it.
    exceptions = read_exceptions(EXCEPTIONS)
    own = {c: r[0] for c, r in exceptions.items() if len(c) == 1}

    def default(c):
        return own.get(c) or char_table.get(c) or icu.get(c) or singles.get(c, '')

    phrase_reading = {s: best(d, ' '.join(default(c) for c in s)).split()
                      for s, d in per_simp.items() if len(s) > 1}

    # Only what changes a reading: every phrase that differs from its
    # characters' usual readings, less those the shorter ones already read
    # right (参加会议 by 参加), plus (until nothing changes) every phrase the
    # cut by the others reads wrong.
    own_phrases = {k: v for k, v in exceptions.items() if len(k) > 1}
    table = {s: r for s, r in phrase_reading.items() if r != [default(c) for c in s]}
    merged = {**table, **own_phrases}
    maxlen = defaultdict(int)
    for s in merged:
        maxlen[s[0]] = max(maxlen[s[0]], len(s))
    for s in sorted(table, key=lambda k: (-len(k), k)):
        if s in own_phrases:
            continue
        r = merged.pop(s)
        if read(s, merged, maxlen, default) == r:
            del table[s]
        else:
            merged[s] = r
    while True:
        wrong = [s for s, r in phrase_reading.items()
                 if s not in merged and read(s, merged, maxlen, default) != r]
        if not wrong:
            break
        for s in wrong:
            table[s] = merged[s] = phrase_reading[s]
            maxlen[s[0]] = max(maxlen[s[0]], len(s))

    version = subprocess.run(['dpkg-query', '-W', '-f=${Version}', 'rime-data-luna-pinyin'],
                             capture_output=True, text=True).stdout or 'unknown'
    lines = [
        '# Readings that differ from per-character ICU Han-Latin: single characters, then phrases.',
        f'# Generated by scripts/pinyin/make-phrase-table.py from rime-data-luna-pinyin {version}',
        '# (LGPL-3, Rime developers), simplified with OpenCC t2s. Do not edit: see README.md.',
    ]
    for c in sorted(char_table):
        lines.append(f'{c}\t{char_table[c]}')
    for s in sorted(table):
        lines.append(f'{s}\t{" ".join(table[s])}')
    args.out.write_text('\n'.join(lines) + '\n', encoding='utf-8')
    print(f'{args.out}: {len(char_table)} characters, {len(table)} phrases', file=sys.stderr)


if __name__ == '__main__':
    main()
