# Writes assets/scenes/Startup.json (the start-up scene: it only loads "Menu") and
# assets/scenes/Menu.json (a plain menu: the title, Play, which opens "Game", and Quit), and the
# build order assets/scenes/index.json. Edit this script, not the JSON.
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_kit import ASSETS as A, rect  # noqa: E402

# The start-up scene comes first, then the menu and the levels; the rest are tools and tests.
BUILD_ORDER = ["Startup", "Menu", "Game", "test_arena", "demo", "anim_viewer", "render_test", "ui_test"]

startup = {"comment": "The start-up scene: loads the menu. Written by tools/gen_menu.py.", "objects": [
    {"name": "MainCamera", "tag": "MainCamera", "components": [{"type": "Camera", "ClearMode": "Color", "ClearColor": [0.06, 0.07, 0.1, 1]}]},
    {"name": "MenuStarter", "components": [{"type": "MenuStarter"}]}]}


def button(name, text_id, y, color, call):
    return {"name": name, "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, y], [460, 110]),
        {"type": "Image", "Color": color, "Shape": "RoundedRect", "Rounding": 26},
        {"type": "Button", "OnClickTargets": ["@menu"], "OnClickCalls": [call], "OnClickArgs": [""]}],
        "children": [{"name": "Label", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
            {"type": "Text", "FontSize": 48, "Color": "#1b1b1b", "Alignment": "MiddleCenter", "TextId": text_id}]}]}


menu = {"comment": "A plain menu: title, Play and Quit. Written by tools/gen_menu.py.", "objects": [
    {"name": "MainCamera", "tag": "MainCamera", "position": [0, 1.6, -6], "components": [
        {"type": "Camera", "ClearMode": "Sky", "SkyTop": [0.20, 0.26, 0.52, 1], "SkyHorizon": [1.0, 0.62, 0.38, 1],
         "SkyBottom": [0.35, 0.22, 0.25, 1]}]},
    {"name": "Menu", "id": "menu", "components": [{"type": "SimpleMenu", "FirstLevel": "Game"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080]}], "children": [
        {"name": "Title", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 250], [1400, 200]),
            {"type": "Text", "Text": "KNOCKABOUT", "FontSize": 160, "Color": "#fff3c4", "Alignment": "MiddleCenter",
             "OutlineColor": "#000000c0"}]},
        button("Play", "Play", 0, "#3ed07a", "SimpleMenu.Play"),
        button("Quit", "Exit", -160, "#d9dde6", "SimpleMenu.Quit")]}]}

json.dump(startup, open(A + "scenes/Startup.json", "w"), indent=1)
json.dump(menu, open(A + "scenes/Menu.json", "w"), indent=1)
json.dump({"scenes": BUILD_ORDER}, open(A + "scenes/index.json", "w"))
