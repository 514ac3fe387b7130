"""Masks the figures of draxen's output that vary from run to run (CPU
times), so that two outputs can be compared.  The rules are those of
tests/regression/time-masks.txt, which the regression test reads as well."""
import os
import re

RULES_FILE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'tests', 'regression', 'time-masks.txt')


def _load(path):
    rules = []
    with open(path) as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            pattern, replacement = line.split('\t')
            rules.append((re.compile(pattern, re.M), re.sub(r'\$(\d)', r'\\g<\1>', replacement)))
    return rules


RULES = _load(RULES_FILE)


def mask(text):
    for pattern, replacement in RULES:
        text = pattern.sub(replacement, text)
    return text
