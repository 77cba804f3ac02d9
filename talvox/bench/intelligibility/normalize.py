"""Turns a reference or a transcript into the tokens that are counted.

Both sides go through the same function, so a number reads the same whether it was written "12,000",
"one two thousand" or "twelve thousand", and "niner", "nine" and "9" are one token. README.md says
the rules in words.
"""

import re
import unicodedata

SPELLING = {
    "alpha": "a", "alfa": "a", "bravo": "b", "charlie": "c", "delta": "d", "echo": "e",
    "foxtrot": "f", "golf": "g", "hotel": "h", "india": "i", "juliet": "j", "juliett": "j",
    "kilo": "k", "lima": "l", "mike": "m", "november": "n", "oscar": "o", "papa": "p",
    "quebec": "q", "romeo": "r", "sierra": "s", "tango": "t", "uniform": "u", "victor": "v",
    "whiskey": "w", "whisky": "w", "xray": "x", "yankee": "y", "zulu": "z",
}
DIGITS = {
    # "fowr": how the recogniser spells a "fower" it heard.
    "zero": 0, "one": 1, "two": 2, "three": 3, "tree": 3, "four": 4, "fower": 4, "fowr": 4, "five": 5,
    "fife": 5, "six": 6, "seven": 7, "eight": 8, "nine": 9, "niner": 9,
}
TEENS = {
    "ten": 10, "eleven": 11, "twelve": 12, "thirteen": 13, "fourteen": 14, "fifteen": 15,
    "sixteen": 16, "seventeen": 17, "eighteen": 18, "nineteen": 19,
}
TENS = {
    "twenty": 20, "thirty": 30, "forty": 40, "fifty": 50, "sixty": 60, "seventy": 70,
    "eighty": 80, "ninety": 90,
}
# Same word, other spelling or abbreviation.
VARIANTS = {"centre": "center", "decimal": "point", "rwy": "runway", "hdg": "heading"}
# Said letter by letter; a recogniser writes them as one capitalised word.
LETTER_WORDS = {"ils", "vor", "qnh", "qfe", "klm", "ndb", "dme", "atc", "ifr", "vfr", "gps"}


def _is_number_word(tok):
    return tok.isdigit() or tok in DIGITS or tok in TEENS or tok in TENS or tok in ("hundred", "thousand")


def _number(words):
    """The digits of a run of number words and digit strings."""
    if not any(w in TEENS or w in TENS or w in ("hundred", "thousand") for w in words):
        # Read digit by digit, as on the radio: leading zeros stay ("heading zero nine zero").
        return "".join(w if w.isdigit() else str(DIGITS[w]) for w in words)
    total, current, last = 0, 0, None
    for w in words:
        if w.isdigit() or w in DIGITS:
            s = w if w.isdigit() else str(DIGITS[w])
            if last in ("tens", "hundred") and len(s) == 1:
                current += int(s)  # "twenty seven", "five hundred six"
            else:
                current = current * 10 ** len(s) + int(s)  # "one two thousand": 12 thousand
            last = "digit"
        elif w in TEENS or w in TENS:
            value = TEENS.get(w) or TENS[w]
            current = current + value if last == "hundred" else current * 100 + value
            last = "tens" if w in TENS else "digit"
        elif w == "hundred":
            current = (current or 1) * 100
            last = "hundred"
        else:  # thousand
            total += (current or 1) * 1000
            current, last = 0, "thousand"
    return str(total + current)


def _split_mixed(tok):
    """ "fl350" -> flight level 350; "27l" -> 27 left; "n123ab" -> n 123 a b."""
    if not (re.search(r"[a-z]", tok) and re.search(r"[0-9]", tok)):
        return [tok]
    m = re.fullmatch(r"([0-9]{1,2})([lrc])", tok)
    if m:  # a runway's side
        return [m.group(1), {"l": "left", "r": "right", "c": "center"}[m.group(2)]]
    out = []
    for run in re.findall(r"[a-z]+|[0-9]+", tok):
        if run.isdigit():
            out.append(run)
        elif run == "fl":
            out += ["flight", "level"]
        elif len(run) <= 3:
            out += list(run)  # a registration's letters
        else:
            out.append(run)  # a word written onto a number: "Ryanair4471", "4left"
    return out


def normalize(text):
    """The list of tokens of `text`: lower case, no punctuation, every digit one token."""
    t = unicodedata.normalize("NFKC", text).lower()
    t = t.replace("’", "'")
    while re.search(r"\d,\d{3}\b", t):
        t = re.sub(r"(\d),(\d{3})\b", r"\1\2", t)  # 12,000
    t = re.sub(r"(\d)\.(?=\d)", r"\1 point ", t)  # 124.85
    # "niner" written as the digit and its second syllable: "519er", "9-er", "9 or 6".
    t = re.sub(r"9(?:-?er| or)\b", " niner", t)
    t = re.sub(r"\bx-ray\b", "xray", t)
    t = re.sub(r"\b([a-z])\.(?=[a-z]\.)", r"\1", t)  # I.L.S.
    t = t.replace("'", "")  # o'clock
    t = re.sub(r"[^a-z0-9]+", " ", t)
    tokens = []
    for raw in t.split():
        for tok in _split_mixed(raw):
            tok = VARIANTS.get(tok, tok)
            if tok == "fl":
                tokens += ["flight", "level"]
            elif tok in LETTER_WORDS:
                tokens += list(tok)
            else:
                tokens.append(SPELLING.get(tok, tok))
    # Number runs become digits; "and" inside one ("three hundred and fifty") belongs to it.
    out, i = [], 0
    while i < len(tokens):
        if not _is_number_word(tokens[i]):
            out.append(tokens[i])
            i += 1
            continue
        j, run = i, []
        while j < len(tokens):
            if (tokens[j] in ("100", "1000") and run and not run[-1].isdigit()
                    and run[-1] not in ("hundred", "thousand")):
                # "Tree 1000": the word "thousand" written as a number after a word it left as one.
                run.append("hundred" if tokens[j] == "100" else "thousand")
                j += 1
            elif _is_number_word(tokens[j]):
                run.append(tokens[j])
                j += 1
            elif (tokens[j] == "and" and run and run[-1] in ("hundred", "thousand") and j + 1 < len(tokens)
                  and _is_number_word(tokens[j + 1]) and tokens[j + 1] not in ("hundred", "thousand")):
                j += 1
            else:
                break
        out += list(_number(run))
        i = j
    # An altimeter setting is four digits, whether or not it was written 29.92.
    final = []
    for k, tok in enumerate(out):
        if (tok == "point" and 2 <= k and out[k - 1].isdigit() and out[k - 2].isdigit()
                and k + 1 < len(out) and out[k + 1].isdigit()
                and "altimeter" in out[max(0, k - 4):k]):
            continue
        final.append(tok)
    return final
