"""Counting: the errors of a transcript against its reference, summed per voice, condition and run, and
the table of the noise-off rate beside the median and range of the runs with each voice's defaults."""

import statistics
from dataclasses import dataclass, field
from pathlib import Path

from normalize import normalize


def read_sentences(path):
    """(id, typed text, reference) of every sentence of a sentences.tsv."""
    rows = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        sid, written, reference = line.split("\t")
        rows.append((sid, written, reference))
    return rows


def errors(reference, hypothesis):
    """Substitutions, deletions and insertions of the best alignment of two token lists."""
    n, m = len(reference), len(hypothesis)
    # cost, substitutions, deletions, insertions
    row = [(j, 0, 0, j) for j in range(m + 1)]
    for i in range(1, n + 1):
        new = [(i, 0, i, 0)]
        for j in range(1, m + 1):
            c, s, d, ins = row[j - 1]
            same = reference[i - 1] == hypothesis[j - 1]
            best = (c + (0 if same else 1), s + (0 if same else 1), d, ins)
            c, s, d, ins = row[j]
            best = min(best, (c + 1, s, d + 1, ins))
            c, s, d, ins = new[j - 1]
            best = min(best, (c + 1, s, d, ins + 1))
            new.append(best)
        row = new
    return row[m][1:]


@dataclass
class Tally:
    substitutions: int = 0
    deletions: int = 0
    insertions: int = 0
    words: int = 0
    sentences: int = 0
    wrong_sentences: int = 0

    def add(self, s, d, i, words):
        self.substitutions += s
        self.deletions += d
        self.insertions += i
        self.words += words
        self.sentences += 1
        self.wrong_sentences += 1 if s + d + i else 0

    @property
    def wer(self):
        """Word error rate in percent."""
        return 100.0 * (self.substitutions + self.deletions + self.insertions) / self.words if self.words else 0.0


def median_range(values):
    """Median, smallest and largest of a non-empty list."""
    return statistics.median(values), min(values), max(values)


@dataclass(frozen=True)
class Transcribed:
    voice: str
    condition: str
    run: str
    sentence: str
    spoken: str
    transcript: str


@dataclass
class Result:
    """One voice in one condition: the tally of every run, by run label."""
    voice: str
    condition: str
    runs: dict = field(default_factory=dict)

    def off(self, label):
        return self.runs.get(label)

    def drawn(self, off_label):
        """The rates of the runs that drew noise."""
        return [t.wer for run, t in self.runs.items() if run != off_label]


def tally(rows, references, details):
    """Counts every transcript against its sentence's reference, writes each beside both normalised
    forms to `details`, and returns the results by (voice, condition)."""
    refs = {sid: normalize(reference) for sid, reference in references.items()}
    results = {}
    with Path(details).open("w", encoding="utf-8") as f:
        f.write("voice\tcondition\trun\tid\terrors\tspoken\ttranscript\treference (normalised)\t"
                "transcript (normalised)\n")
        for r in rows:
            hyp = normalize(r.transcript)
            s, d, i = errors(refs[r.sentence], hyp)
            result = results.setdefault((r.voice, r.condition), Result(r.voice, r.condition))
            result.runs.setdefault(r.run, Tally()).add(s, d, i, len(refs[r.sentence]))
            f.write(f"{r.voice}\t{r.condition}\t{r.run}\t{r.sentence}\t{s + d + i}\t{r.spoken}\t{r.transcript}\t"
                    f"{' '.join(refs[r.sentence])}\t{' '.join(hyp)}\n")
    return results


def read_details(path):
    """The transcripts of an earlier run's details file."""
    rows = []
    for line in Path(path).read_text(encoding="utf-8").splitlines()[1:]:
        voice, condition, run, sid, _, spoken, transcript = line.split("\t")[:7]
        rows.append(Transcribed(voice, condition, run, sid, spoken, transcript))
    return rows


def table(results, order, titles, voice_names, off_label):
    """The results as a Markdown table, in the order of the conditions given."""
    lines = ["| condition | voice | noise off | defaults: median | defaults: range | runs | "
             "noise off: sub / del / ins of words | noise off: sentences with errors |",
             "|---|---|---|---|---|---|---|---|"]
    for key in sorted(results, key=lambda k: (order.index(k[1]), k[0])):
        result = results[key]
        off = result.off(off_label)
        drawn = result.drawn(off_label)
        median, low, high = median_range(drawn) if drawn else (None, None, None)
        lines.append(
            f"| {titles[result.condition]} | {voice_names.get(result.voice, result.voice)} | "
            + (f"{off.wer:.1f}%" if off else "") + " | "
            + (f"{median:.1f}%" if drawn else "") + " | "
            + (f"{low:.1f} - {high:.1f}%" if drawn else "") + f" | {len(drawn)} | "
            + (f"{off.substitutions} / {off.deletions} / {off.insertions} of {off.words}" if off else "") + " | "
            + (f"{off.wrong_sentences} of {off.sentences}" if off else "") + " |")
    return "\n".join(lines)


def beside(results, condition, other, off_label):
    """Lines that set a condition's rates beside another's for the same voice, in points."""
    lines = []
    for (voice, key), result in sorted(results.items()):
        base = results.get((voice, other))
        if key != condition or base is None:
            continue
        parts = []
        if result.off(off_label) and base.off(off_label):
            a, b = result.off(off_label).wer, base.off(off_label).wer
            parts.append(f"noise off {a:.1f}% against {b:.1f}% ({a - b:+.1f} points)")
        if result.drawn(off_label) and base.drawn(off_label):
            a, b = median_range(result.drawn(off_label))[0], median_range(base.drawn(off_label))[0]
            parts.append(f"median {a:.1f}% against {b:.1f}% ({a - b:+.1f} points)")
        if parts:
            lines.append(f"{condition} beside {other}, voice {voice}: " + "; ".join(parts))
    return lines


def over_bound(results, bound, engine_of, off_label):
    """Talvox's results above the bound (percent): the noise-off rate and the median of the others."""
    failed = []
    for (voice, condition), result in sorted(results.items()):
        if engine_of(condition) != "talvox":
            continue
        off = result.off(off_label)
        if off and off.wer > bound:
            failed.append(f"voice {voice}, {condition}, noise off: {off.wer:.1f}% > {bound:g}%")
        drawn = result.drawn(off_label)
        if drawn and median_range(drawn)[0] > bound:
            failed.append(f"voice {voice}, {condition}, median: {median_range(drawn)[0]:.1f}% > {bound:g}%")
    return failed
