#!/usr/bin/python3
"""Exports of quorvane-cli read back by parsers of their own: Debian's python3-vobject for vCard,
Python's csv module for CSV, field by field. The list file is written here from its layout, so
that nothing of the program's own stands between the texts and what the parsers see."""

import csv
import io
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import vobject

CLI = sys.argv.pop(1)

DETAILS = ["nickname", "height", "weight", "phone", "email", "description", "location"]
VCARD_DETAILS = {"nickname": "nickname", "height": "x-quorvane-height", "weight": "x-quorvane-weight",
                 "phone": "tel", "email": "email", "description": "note"}

# Slot number: (name, seven details, aliases by alias slot, "" for a free one). Slots 4 to 6 stay
# free, so slot 7 is the fourth contact.
PEOPLE = {
    1: ("Ann O'Neill, Jr.",
        ['Annie "the brave"', "1,70 m", "60;5 kg", "+41 44 123 45 67", "ann@example.org",
         'Line one\nline two; with \\backslash\\ and "quotes", commas', "Zürich, Bahnhofstraße 1"],
        ["Nan", "A;B", "C,D", "back\\slash", "Éloïse", 'say "hi"']),
    2: ("Bob", ["", "", "", "+1 555 0100 (cell), +1 555 0199 (work)", "bob@example.org (home), bob@work.example",
                "", ""], []),
    3: ("Zoë Ærøskøbing €",
        ["", "é" * 300, "", "", "", "Long text, " * 120, "ß" * 100],
        ["alias %02d" % n for n in range(1, 51)]),
    7: ("Eve; the second", ["", "", "", "", "eve@example.org", "", ""], ["", "", "x", "y", "", "z"]),
}


def values_of(detail):
    """A phone or e-mail detail's values, each with the TYPE its kind in parentheses gives."""
    values = []
    for part in detail.split(", ") if detail else []:
        value, kind = part, None
        if part.endswith(")") and " (" in part:
            value, kind = part[:part.rindex(" (")], [part[part.rindex(" (") + 2:-1]]
        values.append((value, kind))
    return values


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def list_file_bytes(people):
    lines = ["16777215,-2147483633"]
    for slot in range(1, 51):
        name, details, aliases = people.get(slot, ("", [""] * 7, []))
        lines.append(",".join(quoted(t) for t in [name, *details]))
        lines += [quoted(aliases[j] if j < len(aliases) else "") for j in range(50)]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def register_bytes(names):
    return "".join(quoted(names[i] if i < len(names) else "") + "\r\n" for i in range(100)).encode("cp1252")


class Readback(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = Path(self.folder.name)
        (self.dir / "People.lst").write_bytes(list_file_bytes(PEOPLE))
        (self.dir / "Lists.dat").write_bytes(register_bytes(["People"]))
        self.expected = [(slot, *PEOPLE[slot]) for slot in sorted(PEOPLE)]

    def tearDown(self):
        self.folder.cleanup()

    def export(self, *options):
        run = subprocess.run([CLI, "--dir", str(self.dir), "export", "People", *options],
                             capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr.decode())
        self.assertEqual(run.stderr, b"")
        return run.stdout

    def test_vcard(self):
        for version in ["4.0", "3.0"]:
            with self.subTest(version=version):
                data = self.export("--vcard-version", version)
                for line in data.split(b"\r\n")[:-1]:
                    self.assertLessEqual(len(line), 75, line)
                    self.assertNotIn(b"\n", line)
                self.assertTrue(data.endswith(b"END:VCARD\r\n"))
                cards = list(vobject.readComponents(data.decode("utf-8")))
                self.assertEqual(len(cards), len(self.expected))
                uids = [card.uid.value for card in cards]
                self.assertEqual(len(set(uids)), len(uids))
                for uid in uids:
                    self.assertRegex(uid, r"^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                self.assertEqual(self.export("--vcard-version", version), data)
                for card, (slot, name, details, aliases) in zip(cards, self.expected):
                    with self.subTest(name=name):
                        self.assertEqual(card.version.value, version)
                        self.assertEqual(card.fn.value, name)
                        self.assertEqual(card.x_quorvane_slot.value, str(slot))
                        self.assertEqual((card.n.value.family, card.n.value.given), ("", name))
                        nicknames = card.contents.get("nickname", [])
                        plain = [n.value for n in nicknames if "x-alias" not in n.params.get("TYPE", [])]
                        typed = [n for n in nicknames if "x-alias" in n.params.get("TYPE", [])]
                        self.assertEqual([n.value for n in typed], [a for a in aliases if a])
                        # An alias after a free alias slot says its slot; the others follow the one before.
                        at, previous = [], 0
                        for k, alias in enumerate(aliases, 1):
                            if alias:
                                at.append([str(k)] if k != previous + 1 else None)
                                previous = k
                        self.assertEqual([n.params.get("X-QUORVANE-SLOT") for n in typed], at)
                        self.assertEqual(plain, [details[0]] if details[0] else [])
                        for key, prop in VCARD_DETAILS.items():
                            if key == "nickname":
                                continue
                            value = details[DETAILS.index(key)]
                            if key in ("phone", "email"):
                                found = [(p.value, p.params.get("TYPE")) for p in card.contents.get(prop, [])]
                                self.assertEqual(found, values_of(value), key)
                                continue
                            found = [p.value for p in card.contents.get(prop, [])]
                            self.assertEqual(found, [value] if value else [], key)
                        location = details[DETAILS.index("location")]
                        addresses = card.contents.get("adr", [])
                        if location:
                            self.assertEqual(len(addresses), 1)
                            address = addresses[0].value
                            self.assertEqual(address.street, location)
                            self.assertEqual([address.box, address.extended, address.city, address.region,
                                              address.code, address.country], [""] * 6)
                        else:
                            self.assertEqual(addresses, [])

    def test_csv(self):
        data = self.export("--format", "csv")
        self.assertTrue(data.endswith(b"\r\n"))
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
        aliases = max(len(a) for _, _, _, a in self.expected)
        self.assertEqual(rows[0], ["Slot", "Name", "Nickname", "Height", "Weight", "Phone", "Email", "Description",
                                   "Location"] + ["Alias %d" % k for k in range(1, aliases + 1)])
        self.assertEqual(len(rows), 1 + len(self.expected))
        for row, (slot, name, details, names) in zip(rows[1:], self.expected):
            with self.subTest(name=name):
                self.assertEqual(row, [str(slot), name, *details, *names] + [""] * (aliases - len(names)))

    def test_empty_list(self):
        (self.dir / "People.lst").write_bytes(list_file_bytes({}))
        self.assertEqual(self.export(), b"")
        self.assertEqual(list(csv.reader(io.StringIO(self.export("--format", "csv").decode(), newline=""))),
                         [["Slot", "Name", "Nickname", "Height", "Weight", "Phone", "Email", "Description", "Location"]])


if __name__ == "__main__":
    unittest.main()
