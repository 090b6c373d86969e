#!/usr/bin/python3
"""Drives the program as a screen reader or test robot does, over AT-SPI: chooses an edition,
lists the start folder and reads the totals. Run through tools/atspi-check.sh."""
import subprocess
import sys
import time

import pyatspi


def find_all(node, wanted, found=None, depth=0):
    found = [] if found is None else found
    if node is None or depth > 40:
        return found
    if wanted(node):
        found.append(node)
    for i in range(node.childCount):
        find_all(node.getChildAtIndex(i), wanted, found, depth + 1)
    return found


def find(node, wanted):
    found = find_all(node, wanted)
    return found[0] if found else None


def wait_for(look, what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        found = look()
        if found:
            return found
        time.sleep(0.3)
    sys.exit('not found: ' + what)


def act(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    print(f'  {node.getRoleName()} {node.name!r}: {names}, doing {action}')
    actions.doAction(names.index(action))


def shot(prefix, name):
    subprocess.run(['import', '-window', 'root', f'{prefix}-{name}.png'], check=False)


def main():
    edition, prefix = int(sys.argv[1]), sys.argv[2]
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: find(desktop, lambda n: n.getRoleName() == 'application'
                                and n.name.startswith('Tavrolin')), 'the program')
    chooser = wait_for(lambda: find(app, lambda n: n.name == 'TAVROLIN 4.50'), 'the chooser')
    print(f'chooser: {chooser.getRoleName()}')
    shot(prefix, 'chooser')
    buttons = find_all(chooser, lambda n: n.getRoleName() == 'radio button')
    act(buttons[edition], 'Toggle')
    title = ('TAVROLIN (Short Version)', 'TAVROLIN (Long Version)')[edition]
    window = wait_for(lambda: find(app, lambda n: n.name == title and
                                   n.getState().contains(pyatspi.STATE_SHOWING)), title)
    print(f'window: {window.name!r} {window.getRoleName()}')
    time.sleep(0.5)
    shot(prefix, 'empty')
    act(find(window, lambda n: n.name == 'List All Folders & Files'), 'Press')
    totals = wait_for(lambda: find_all(window, lambda n: n.getRoleName() == 'label'
                                       and n.name.startswith('Total')), 'the totals')
    for total in totals:
        print(f'  {total.name!r}')
    for picture in find_all(window, lambda n: n.getRoleName() == 'image'):
        print(f'  picture {picture.name!r}')
    time.sleep(0.5)
    shot(prefix, 'listed')
    act(find(window, lambda n: n.name == 'Show File Names only'), 'Press')
    time.sleep(0.8)
    shot(prefix, 'wide')
    print('done')


main()
