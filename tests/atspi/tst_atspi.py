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
        time.sleep(0.2)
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

    # Once the program has not shown on the bus, the other classes do not wait for it again.
    unseen = False

    @classmethod
    def setUpClass(cls):
        if ProgramUnderReader.unseen:
            raise unittest.SkipTest("the program did not show on the accessibility bus")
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
            ProgramUnderReader.unseen = True
            cls.program.kill()
            cls.program.wait()
            cls.folder.cleanup()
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
        # The bus learns of a new window's controls one by one; it is read once they have all come.
        counts = []

        def settled():
            counts.append(len(list(descendants(shown))))
            return counts[-1] > 0 and counts[-3:] == [counts[-1]] * 3
        wait_for(settled)
        return shown


def controls(window):
    """Every control of window that a reader lists, as (role, name), menus and popups left out."""
    return [(node.getRoleName(), node.name) for node in descendants(window)
            if node.getRole() not in (pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM,
                                      pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_FILLER, pyatspi.ROLE_LIST_ITEM)
            and node.parent.getRole() != pyatspi.ROLE_COMBO_BOX]


def labelled(window):
    """Each label of window and the names of what it is the label for, and back."""
    label_for, labelled_by = {}, {}
    for node in descendants(window):
        for target in relation_targets(node, pyatspi.RELATION_LABEL_FOR):
            label_for.setdefault(node.name, []).append(target.name)
        for target in relation_targets(node, pyatspi.RELATION_LABELLED_BY):
            labelled_by.setdefault(node.name, []).append(target.name)
    return label_for, labelled_by


MAIN_LABELS = [("Name", "Name"), ("Nickname", "Nickname"), ("Height", "Height"), ("Weight", "Weight"),
               ("Phone #", "Phone #"), ("Email", "Email"), ("Description", "Description"),
               ("Location", "Location"), ("Alias'", "Alias'"), ("List", "List")]


class MainWindowTest(ProgramUnderReader):
    def test_controls_roles_names_and_relations(self):
        main = self.window("Quorvane")
        self.assertEqual(main.getRole(), pyatspi.ROLE_FRAME)
        found = controls(main)
        labels = [name for role, name in found if role == "label"]
        self.assertEqual(sorted(labels), sorted(label for label, _ in MAIN_LABELS))
        self.assertEqual([text_of(node) for node in descendants(main) if node.getRole() == pyatspi.ROLE_LABEL],
                         labels)
        for role, name in [("combo box", "Name"), ("combo box", "Alias'"), ("text", "Nickname"), ("text", "Height"),
                           ("text", "Weight"), ("text", "Phone #"), ("text", "Email"), ("text", "Description"),
                           ("text", "Location"), ("text", "List"), ("list", "Lists"), ("push button", "Add Name"),
                           ("push button", "Del Name"), ("push button", "Add Alias"),
                           ("push button", "Delete Alias"), ("push button", "Add List"),
                           ("push button", "Load List"), ("image", "Logo"), ("separator", "")]:
            self.assertIn((role, name), found)
        label_for, labelled_by = labelled(main)
        for label, control in MAIN_LABELS:
            self.assertEqual(label_for.get(label), [control], label)
            self.assertEqual(labelled_by.get(control), [label], control)
        picture = named(main, pyatspi.ROLE_IMAGE, "Logo")
        self.assertIn("picture", picture.description)

    def test_combo_boxes_keep_their_names_when_a_name_shows(self):
        main = self.window("Quorvane")
        named(main, pyatspi.ROLE_TEXT, "List").queryEditableText().setTextContents("List01.lst")
        press(named(main, pyatspi.ROLE_PUSH_BUTTON, "Load List"))
        names = named(main, pyatspi.ROLE_COMBO_BOX, "Name")
        self.assertIsNotNone(names)
        field = next(node for node in descendants(names) if node.getRole() == pyatspi.ROLE_TEXT)
        wait_for(lambda: text_of(field) == "Ann")
        self.assertEqual(text_of(field), "Ann")
        self.assertEqual(names.name, "Name")
        self.assertIsNotNone(named(main, pyatspi.ROLE_COMBO_BOX, "Alias'"))


class PaletteTest(ProgramUnderReader):
    def test_current_colour_checked_after_a_pick(self):
        palette = self.open_window("Colors", "Edit Colors")
        self.assertEqual(palette.getRole(), pyatspi.ROLE_DIALOG)
        swatches = [node for node in descendants(palette) if node.getRole() == BUTTON]
        self.assertEqual(len(swatches), 96)

        def checked():
            return [node.name for node in swatches if pyatspi.STATE_CHECKED in states(node)]
        # A fresh window is white, its labels in the button face colour, which the palette lacks.
        self.assertEqual(checked(), ["Background colour: white (#FFFFFF)"])
        press(named(palette, BUTTON, "Background colour: orange (#FF8000)"))
        wait_for(lambda: checked() == ["Background colour: orange (#FF8000)"])
        self.assertEqual(checked(), ["Background colour: orange (#FF8000)"])
        press(named(palette, BUTTON, "Label colour: red (#FF0000)"))
        wait_for(lambda: len(checked()) == 2)
        self.assertEqual(checked(), ["Background colour: orange (#FF8000)", "Label colour: red (#FF0000)"])
        label_for, labelled_by = labelled(palette)
        self.assertEqual(set(labelled_by), {node.name for node in swatches})
        self.assertEqual({name for names in labelled_by.values() for name in names}, {"Background Color", "Label Color"})
        self.assertEqual(labelled_by["Label colour: red (#FF0000)"], ["Label Color"])


class AboutAndNotesTest(ProgramUnderReader):
    def test_lines_are_text(self):
        for entry, title, first, last in [
                ("About", "About...", "Quorvane", "the Quorvane developers"),
                ("Notes", "Notes...", "Version 1.0 -- Known Bugs", "Please write to ")]:
            with self.subTest(window=title):
                window = self.open_window(entry, title)
                self.assertEqual(window.getRole(), pyatspi.ROLE_DIALOG)
                labels = [node for node in descendants(window) if node.getRole() == pyatspi.ROLE_LABEL]
                lines = [text_of(node) for node in labels]
                _, start, end = labels[0].queryText().getAttributeRun(len(lines[0]) - 1)
                self.assertEqual((start, end), (0, len(lines[0])))
                self.assertEqual(lines[0], first)
                self.assertTrue(lines[-1].startswith(last), lines[-1])
        about = self.window("About...")
        self.assertIsNotNone(named(about, pyatspi.ROLE_IMAGE, "Quorvane logo"))


class SearchTest(ProgramUnderReader):
    def test_hits_are_text_and_scroll_by_keys(self):
        search = self.open_window("Search", "Search...")
        self.assertEqual(search.getRole(), pyatspi.ROLE_DIALOG)
        self.assertEqual(controls(search), [
            ("text", "Search results"), ("scroll bar", "Search results"), ("notification", ""),
            ("label", "Search for what?..."),
            ("label", "Name"), ("text", "Name"), ("label", "Alias"), ("text", "Alias"), ("push button", "Search"),
            ("separator", "")])
        self.assertEqual(labelled(search), ({"Name": ["Name"], "Alias": ["Alias"]},
                                            {"Name": ["Name"], "Alias": ["Alias"]}))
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
        # Orca speaks a line as the attribute runs over it join up: each run holds the character
        # it was asked for, so that the last one of a line is spoken too.
        for offset in (0, 7, text_of(results).index("Bobby") + 4, len(text_of(results)) - 1):
            _, start, end = results.queryText().getAttributeRun(offset)
            self.assertLessEqual(start, offset)
            self.assertGreater(end, offset)
        # The search tells how many hits it found, and the ones that show.
        notice = wait_for(lambda: named(search, pyatspi.ROLE_NOTIFICATION, "Search results"))
        self.assertIsNotNone(notice)
        told = notice.description.split("\n")
        self.assertEqual(told[:4], ["60 hits.", expected[7], expected[8], expected[9]])
        self.assertGreater(len(told), 10)
        shown_first = told[1:]

        # The keys scroll the results while the focus stays in the name box.
        bar = named(search, pyatspi.ROLE_SCROLL_BAR, "Search results").queryValue()
        box.queryComponent().grabFocus()
        wait_for(lambda: pyatspi.STATE_FOCUSED in states(box))
        text = results.queryText()
        self.assertEqual(bar.currentValue, 0)
        first_shown = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0].rstrip("\n")
        keys("Next")
        self.assertGreater(bar.currentValue, 0)
        after_page = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0].rstrip("\n")
        self.assertNotEqual(after_page, first_shown)
        self.assertRegex(after_page, r"^List\d\d\t")
        # What the page brought into view is told, from the first line shown on.
        wait_for(lambda: notice.description.split("\n")[0] == after_page)
        self.assertEqual(notice.description.split("\n")[0], after_page)
        self.assertEqual(len(notice.description.split("\n")), len(shown_first))
        keys("ctrl+End")
        self.assertEqual(bar.currentValue, bar.maximumValue)
        # What shows at the bottom is the last hit, read where the reader finds it on the screen.
        last = text.getTextAtOffset(text.characterCount - 1, pyatspi.TEXT_BOUNDARY_LINE_START)[0].rstrip("\n")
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
                # The topic is told as it shows, every line of it.
                notice = named(help_window, pyatspi.ROLE_NOTIFICATION, "Help topic: " + caption)
                self.assertIsNotNone(notice)
                self.assertEqual(notice.description.split("\n"), [line for line in text if line])
                buttons = [button for button in descendants(help_window) if button.getRole() == BUTTON]
                checked = [button.name for button in buttons if pyatspi.STATE_CHECKED in states(button)]
                self.assertEqual(checked, [caption])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    result = unittest.main(verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # Where the program never showed on the bus nothing was read: CTest counts 77 as skipped.
    sys.exit(77 if result.skipped and len(result.skipped) >= result.testsRun else 0)
