# Pieces shared by the level generators (gen_test_arena.py, and every arena): geometry helpers,
# cameras, the head-up display and the touch controls. A generator builds its own ground, props and
# fighters and takes the rest from here, so every level gets the same HUD and controls.
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets') + '/'


def box(name, pos, scale, mat="Floor", rot=None, color=None, layer=None):
    o = {"name": name, "position": pos, "scale": scale, "components": [
        {"type": "BoxCollider"},
        {"type": "MeshRenderer", "Mesh": "box", "Material": mat}]}
    if rot: o["rotation"] = rot
    if color: o["components"][1]["Color"] = color
    o["layer"] = layer or "Ground"
    return o


def rect(amin, amax, pivot, off, size):
    return {"type": "UiRect", "AnchorMin": amin, "AnchorMax": amax, "Pivot": pivot, "Offset": off, "Size": size}


# --- cameras ---------------------------------------------------------------------------------

def cameras(follow="@human/CameraRoot"):
    """The sun, the main camera and the follow camera "PlayerFollowCamera" on the human."""
    return [
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
        {"name": "Main Camera", "id": "main_camera", "tag": "MainCamera", "position": [0, 3, -6],
         "components": [{"type": "Camera"}]},
        {"name": "PlayerFollowCamera", "components": [{"type": "FollowCameraRig", "Follow": follow, "Camera": "@main_camera",
            "CameraDistance": 4, "ShoulderOffset": [0.6, 0.2, 0], "BodyDamping": [0.1, 0.3, 0.2], "IgnoreTag": "Hittable"}]},
    ]


# --- head-up display -------------------------------------------------------------------------
# The human's overrides name these ids: "hud" (PlayerUI), "hp_fill", "stamina_fill", "lives".

def _bar(name, id_, y, color):
    return {"name": name, "components": [rect([0, 1], [0, 1], [0, 1], [40, y], [420, 34]),
              {"type": "Image", "Color": "#000000a0", "Shape": "RoundedRect", "Rounding": 10, "RaycastTarget": False}],
            "children": [{"name": "Fill", "id": id_, "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-8, -8]),
              {"type": "Image", "Color": color, "Shape": "RoundedRect", "Rounding": 8, "FillMethod": "Horizontal", "RaycastTarget": False}]}]}


def hud():
    return {"name": "HUD", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 0}], "children": [
        {"name": "PlayerHUD", "id": "hud", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])], "children": [
            _bar("Health", "hp_fill", -40, "#e0403a"),
            _bar("Stamina", "stamina_fill", -84, "#f2c230"),
            {"name": "Lives", "id": "lives", "components": [rect([0, 1], [0, 1], [0, 1], [40, -128], [300, 50]),
                {"type": "Text", "Text": "5", "FontSize": 40, "Alignment": "MiddleLeft", "Color": "#ffffff"}]}]}]}


def human_overrides():
    """The Player and ForCamRotate overrides that bind the human fighter to the HUD and controls."""
    return {"": {"Player": {"PlayerUI": "@hud", "Controls": "@touch", "HPBar": "@hp_fill", "StaminaBar": "@stamina_fill", "LivesBar": "@lives"},
                 "ForCamRotate": {"rotatingPanel": ["@camera_panel"]}}}


# --- touch controls --------------------------------------------------------------------------
# Shown only in touch mode (Player.ControlsInit); "touch" is the group, "camera_panel" the drag panel.

def _hold(name, pos, size, alpha, target, call):
    return {"name": name, "components": [rect([1, 0], [1, 0], [0.5, 0.5], pos, size),
        {"type": "Image", "Color": "#ffffff%s" % alpha, "Shape": "Circle"},
        {"type": "HoldButton", "OnPressTargets": [target], "OnPressCalls": [call], "OnPressArgs": ["true"],
         "OnReleaseTargets": [target], "OnReleaseCalls": [call], "OnReleaseArgs": ["false"]}]}


def touch_controls(human="@human"):
    return {"name": "TouchControls", "id": "touch", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 1}], "children": [
        {"name": "CameraPanel", "id": "camera_panel", "components": [rect([0.4, 0], [1, 0.85], [0.5, 0.5], [0, 0], [0, 0]),
            {"type": "Image", "Color": "#ffffff00", "RaycastTarget": True}, {"type": "Rotation_Panel"}]},
        {"name": "Joystick", "components": [rect([0, 0], [0, 0], [0.5, 0.5], [260, 260], [320, 320]),
            {"type": "Image", "Color": "#ffffff30", "Shape": "Circle", "RaycastTarget": True},
            {"type": "Joystick", "Control": human}]},
        _hold("JumpButton", [-200, 200], [170, 170], "50", human, "ControlInput.JumpInput"),
        _hold("SprintButton", [-400, 140], [140, 140], "40", human, "ControlInput.SprintInput"),
    ]}
