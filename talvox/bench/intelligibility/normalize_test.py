#!/usr/bin/env python3
"""The counting rules: what a recogniser writes and what a controller says must meet, and only then."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from normalize import normalize  # noqa: E402
from scoring import read_sentences  # noqa: E402

# (said in words, as a recogniser may write it): the same tokens.
SAME = [
    ("delta one two three climb and maintain flight level three five zero",
     "Delta 123, climb and maintain FL350."),
    ("descend and maintain one two thousand", "Descend and maintain 12,000."),
    ("maintain one one thousand", "maintain eleven thousand"),
    ("ceiling four thousand five hundred broken", "Ceiling 4500 broken."),
    ("few clouds at three thousand five hundred", "few clouds at three five zero zero"),
    ("heading zero niner zero", "heading 090"),
    ("squawk fower fife two one", "Squawk 4521"),
    ("flight level tree one zero", "flight level three one zero"),
    ("contact departure one two four point eight five", "Contact Departure 124.85."),
    ("one two fower decimal eight fife", "124.85"),
    ("altimeter two niner niner two", "altimeter 29.92"),
    ("november one two three alfa bravo", "N123AB"),
    ("ryanair four four seven one", "Ryanair4471"),
    ("november five two quebec", "November 52 Quebec"),
    ("runway two seven left", "runway 27L"),
    ("runway three one centre", "Runway 31 center"),
    ("cleared i l s runway four right approach", "cleared ILS runway 4 right approach"),
    ("cleared i l s approach", "cleared I.L.S. approach"),
    ("q n h one zero one three", "QNH 1013"),
    ("speed two five zero knots", "speed two hundred and fifty knots"),
    ("one two seven point six five", "one twenty seven point six five"),
    ("traffic two o'clock", "Traffic 2 o’clock"),
    ("time one two five zero zulu", "time 1250 Z"),
    ("x-ray", "X-ray"),
    # How the recogniser writes the radio digits it heard.
    ("united fower fife two", "United Fowr 5-2"),
    ("southwest fife one niner traffic", "Southwest 519er, traffic"),
    ("delta one niner fower fower", "Delta 1-9er Fowr Fowr"),
    ("heading zero niner zero", "heading 0-9 or 0"),
    ("altimeter two niner niner two", "Altimeter 2 9 or 9 or 2"),
    ("runway one niner in use", "runway 19 or in use"),
    ("contact approach one one niner decimal one", "contact approach 119 or decimal 1"),
    ("descend and maintain fower thousand", "descend and maintain Fowr 1000"),
    ("maintain tree thousand until established", "maintain Tree 1000 until established"),
    ("maintain niner thousand", "maintain 9 or 1000"),
    ("maintain one one thousand", "maintain 1-1,000"),
]
# Said differently: these must not meet.
DIFFERENT = [
    ("runway two seven left", "runway 27 L"),
    ("descend and maintain four thousand", "descend and maintain 400"),
    ("one two four point eight five", "12485"),
    ("flight level three five zero", "flight level 305"),
    ("heading zero nine zero", "heading 90"),
    ("descend and maintain fower thousand", "descend and maintain Fowler 1000"),
    ("maintain niner thousand", "maintain 9 1000"),
    ("maintain tree thousand", "maintain tree one thousand"),
    ("knots or less", "knots less"),
]


class NormalizeTest(unittest.TestCase):
    def test_same_meaning_same_tokens(self):
        for said, written in SAME:
            with self.subTest(said=said):
                self.assertEqual(normalize(said), normalize(written))

    def test_other_meaning_other_tokens(self):
        for said, written in DIFFERENT:
            with self.subTest(said=said):
                self.assertNotEqual(normalize(said), normalize(written))

    def test_every_digit_is_a_token(self):
        self.assertEqual(normalize("Climb FL240."), ["climb", "flight", "level", "2", "4", "0"])

    def test_every_reference_is_in_plain_words(self):
        # A reference is what the sentence means, never a typed form that the normaliser must undo.
        for sid, _, reference in read_sentences(Path(__file__).resolve().parent / "sentences.tsv"):
            with self.subTest(sentence=sid):
                self.assertRegex(reference, r"^[a-z' ]+$")
                self.assertNotIn("fl", reference.split())


if __name__ == "__main__":
    unittest.main()
