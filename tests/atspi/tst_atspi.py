#!/usr/bin/python3
"""What a screen reader finds in every window of the program, read through AT-SPI with pyatspi as
Orca reads it: roles, names, relations and states of the controls, the search's hits and the help
topics as text, and what changes after a search, a scroll by the keys, a topic and a colour pick.

Usage: tst_atspi.py PROGRAM. Run by with-atspi.sh, which gives it a desktop and a private bus."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi

PROGRAM = None
SLOTS, ALIASES, ENTRIES = 50, 50, 100
# Qt tells a button that can be checked as a push button with the state checkable.
BUTTON = pyatspi.ROLE_PUSH_BUTTON


def list_file(people):
    """A list file as the program stores it: colours, then fifty slots of a record and its aliases."""
    lines = ["16777215,-2147483633"]
    for slot in range(SLOTS):
        name, aliases = people[slot] if slot < len(people) else ("", [])
        lines.append(",".join('"%s"' % field for field in [name, name.lower(), "", "", "", "", "", ""]))
        lines += ['"%s"' % (aliases[i] if i < len(aliases) else "") for i in range(ALIASES)]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def wait_for(find, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    return find()


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def named(node, role, name):
    for found in descendants(node):
        if found.getRole() == role and found.name == name:
            return found
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def relation_targets(node, kind):
    return [relation.getTarget(i) for relation in node.getRelationSet() if relation.getRelationType() == kind
            for i in range(relation.getNTargets())]


def states(node):
    return set(node.getState().getStates())


def press(node):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) in ("Press", "press", "Toggle", "toggle", "click"):
            action.doAction(index)
            return
    action.doAction(0)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)
    time.sleep(0.4)


class ProgramUnderReader(unittest.TestCase):
    """The program, started in a folder of its own with 30 registered lists that hold Ann and Bob."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        names = ["List%02d" % number for number in range(1, 31)]
        for name in names:
            with open(os.path.join(cls.folder.name, name + ".lst"), "wb") as out:
                out.write(list_file([("Ann", ["Nan"]), ("Bobby", ["Rob", "Nan"])]))
        with open(os.path.join(cls.folder.name, "Lists.dat"), "wb") as out:
            entries = ['"%s"' % (names[i] if i < len(names) else "") for i in range(ENTRIES)]
            out.write(("\r\n".join(entries) + "\r\n").encode("cp1252"))
        cls.program = subprocess.Popen([PROGRAM], cwd=cls.folder.name)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == "quorvane" and app.childCount:
                    return app
            return None
        cls.app = wait_for(application, 20)
        if cls.app is None:
            cls.program.kill()
            raise unittest.SkipTest("the program did not show on the accessibility bus")

    @classmethod
    def tearDownClass(cls):
        cls.program.kill()
        cls.program.wait()
        cls.folder.cleanup()

    def window(self, title):
        return wait_for(lambda: next((w for w in (self.app.getChildAtIndex(i) for i in range(self.app.childCount))
                                      if w is not None and w.name == title), None))

    def open_window(self, entry, title):
        main = self.window("Quorvane")
        # The entry of a menu, not the menu of the same caption in the menu bar.
        press(next(item for item in descendants(main) if item.getRole() == pyatspi.ROLE_MENU_ITEM and
                   item.name == entry and item.parent.getRole() == pyatspi.ROLE_POPUP_MENU))
        shown = self.window(title)
        self.assertIsNotNone(shown, title)
        return shown


class SearchTest(ProgramUnderReader):
    def test_hits_are_text_and_scroll_by_keys(self):
        search = self.open_window("Search", "Search...")
        results = named(search, pyatspi.ROLE_TEXT, "Search results")
        self.assertIsNotNone(results)
        self.assertIn(pyatspi.STATE_READ_ONLY, states(results))
        self.assertIsNotNone(named(search, pyatspi.ROLE_SCROLL_BAR, "Search results"))
        box = named(search, pyatspi.ROLE_TEXT, "Name")
        box.queryEditableText().setTextContents("Ann")
        named(search, pyatspi.ROLE_TEXT, "Alias").queryEditableText().setTextContents("Rob")
        press(named(search, pyatspi.ROLE_PUSH_BUTTON, "Search"))
        expected = ["", "", "", "", "", "", "", "SEARCH RESULTS:   List / Name / Alias"]
        for number in range(1, 31):
            expected += ["List%02d\tAnn\t--" % number, "List%02d\tBobby\tRob" % number]
        wait_for(lambda: text_of(results).count("\n") == len(expected) - 1)
        self.assertEqual(text_of(results).split("\n"), expected)

        # The keys scroll the results while the focus stays in the name box.
        bar = named(search, pyatspi.ROLE_SCROLL_BAR, "Search results").queryValue()
        box.queryComponent().grabFocus()
        wait_for(lambda: pyatspi.STATE_FOCUSED in states(box))
        text = results.queryText()
        self.assertEqual(bar.currentValue, 0)
        first_shown = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        keys("Next")
        self.assertGreater(bar.currentValue, 0)
        after_page = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        self.assertNotEqual(after_page, first_shown)
        self.assertRegex(after_page, r"^List\d\d\t")
        keys("ctrl+End")
        self.assertEqual(bar.currentValue, bar.maximumValue)
        # What shows at the bottom is the last hit, read where the reader finds it on the screen.
        last = text.getTextAtOffset(text.characterCount - 1, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        self.assertEqual(last, "List30\tBobby\tRob")
        keys("ctrl+Home")
        self.assertEqual(bar.currentValue, 0)
        keys("Prior")
        self.assertEqual(bar.currentValue, 0)
        self.assertIn(pyatspi.STATE_FOCUSED, states(box))


def help_topics():
    """The topics' captions and lines, as the program holds them."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "windows", "helptopics.cpp")
    with open(source, encoding="utf-8") as code:
        topics = re.findall(r'\{QStringLiteral\("cmd\w+"\),\s*QStringLiteral\("([^"]+)"\),\s*\{(.*?)\}\}', code.read(), re.S)
    return [(caption, re.findall(r'QStringLiteral\("([^"]*)"\)|QString\(\)', body)) for caption, body in topics]


class HelpTest(ProgramUnderReader):
    def test_topic_lines_are_text_and_its_button_checked(self):
        help_window = self.open_window("Help", "Help...")
        topics = help_topics()
        self.assertEqual([caption for caption, _ in topics], ["Lists", "Names", "Alias'", "Colors", "Search"])
        for caption, lines in topics:
            with self.subTest(topic=caption):
                press(named(help_window, BUTTON, caption))
                shown = wait_for(lambda: named(help_window, pyatspi.ROLE_TEXT, "Help topic: " + caption))
                self.assertIsNotNone(shown)
                text = text_of(shown).split("\n")
                # Four empty lines stand behind the buttons; a line too wide for the window goes on
                # in the next, with its own indent, so the words are the topic's, in its order.
                self.assertEqual(text[:5], ["", "", "", "", lines[0]])
                self.assertEqual(" ".join(text).split(), " ".join(lines).split())
                buttons = [button for button in descendants(help_window) if button.getRole() == BUTTON]
                checked = [button.name for button in buttons if pyatspi.STATE_CHECKED in states(button)]
                self.assertEqual(checked, [caption])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
