"""Reads the running program's accessibility tree over AT-SPI, as a screen reader would, and
prints what the end-to-end test checks, one fact a line:

  table NAME   the table's size, its column headers (title and description), every cell's
               name, the selected rows and the focused cell
  tree NAME    the tree's role and each item's name with its expanded or collapsed state
  focus        the role and name of each object that says it has the keyboard focus (Qt's
               tree says so of its current item even while another control has the focus)

Run with Debian's Python (/usr/bin/python3), whose gi module has the Atspi bindings.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PROGRAM = "quillmere"


def program():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == PROGRAM:
            return application
    sys.exit(f"no application named {PROGRAM} on the accessibility bus")


def descendants(node, depth=0):
    yield node
    if depth > 6:
        return
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from descendants(child, depth + 1)


def named(role, name):
    for node in descendants(program()):
        if node.get_role_name() == role and node.get_name() == name:
            return node
    sys.exit(f"no {role} named {name!r}")


def states(node):
    state = node.get_state_set()
    return {
        word
        for word, bit in (
            ("focused", Atspi.StateType.FOCUSED),
            ("selected", Atspi.StateType.SELECTED),
            ("expandable", Atspi.StateType.EXPANDABLE),
            ("expanded", Atspi.StateType.EXPANDED),
            ("checked", Atspi.StateType.CHECKED),
        )
        if state.contains(bit)
    }


def print_table(name):
    cells = named("table", name)
    rows, columns = cells.get_n_rows(), cells.get_n_columns()
    print(f"size {rows} {columns}")
    for column in range(columns):
        header = cells.get_column_header(column) if rows else None
        if header is not None:
            print(f"header {column} {header.get_role_name()}: {header.get_name()}")
            description = header.get_description()
            if description:
                print(f"sort {column} {description}")
    for row in range(rows):
        texts = []
        for column in range(columns):
            cell = cells.get_accessible_at(row, column)
            texts.append(cell.get_name() if cell is not None else "?")
            if cell is not None and "focused" in states(cell):
                print(f"focused {row} {column}")
        print(f"row {row} " + " | ".join(texts))
    print("selected " + " ".join(str(row) for row in cells.get_selected_rows()))


def print_tree(name):
    tree = named("tree", name)
    print(f"role {tree.get_role_name()}")
    for node in descendants(tree):
        if node is tree or node.get_role_name() == "table column header":
            continue
        have = states(node)
        if "expanded" in have:
            shown = "expanded"
        elif "expandable" in have:
            shown = "collapsed"
        else:
            shown = "leaf"
        print(f"item {node.get_name()}: {shown}")


def print_focus():
    for node in descendants(program()):
        if "focused" in states(node):
            print(f"focus {node.get_role_name()}: {node.get_name()}")


def main(arguments):
    if arguments[:1] == ["table"] and len(arguments) == 2:
        print_table(arguments[1])
    elif arguments[:1] == ["tree"] and len(arguments) == 2:
        print_tree(arguments[1])
    elif arguments == ["focus"]:
        print_focus()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
