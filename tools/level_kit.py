# Pieces shared by the level generators (gen_test_arena.py, and every arena): geometry helpers,
# cameras, the head-up display and the touch controls. A generator builds its own ground, props and
# fighters and takes the rest from here, so every level gets the same HUD and controls.
import math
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
    fighter = follow.split("/")[0]
    return [
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
        {"name": "Main Camera", "id": "main_camera", "tag": "MainCamera", "position": [0, 3, -6],
         "components": [{"type": "Camera"}]},
        # Backed into a wall the camera rises over the shoulder rather than closer than
        # MinDistance; when even that has no room the fighter fades instead of being cut open.
        {"name": "PlayerFollowCamera", "components": [{"type": "FollowCameraRig", "Follow": follow, "Camera": "@main_camera",
            "CameraDistance": 4, "ShoulderOffset": [0.6, 0.2, 0], "BodyDamping": [0.1, 0.3, 0.2], "IgnoreTag": "Hittable",
            "MinDistance": 1.2, "FloorClearance": 0.35, "FadeModel": fighter}]},
    ]


# --- head-up display -------------------------------------------------------------------------
# The human's overrides name these ids: "hud" (PlayerUI), "hp_fill", "stamina_fill", "lives".
# Laid out against 1920x1080 from the top-left corner, inside a margin that keeps it clear of
# rounded corners and notches in both orientations; the canvas scales it with the window (about
# half size at 800x600, double at 4K).

HUD_MARGIN = 44


def _plus_icon(name, pos, size, color):
    """A health cross: a white disc with a red plus."""
    bar = lambda n, w, h: {"name": n, "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [w, h]),
        {"type": "Image", "Color": color, "Shape": "RoundedRect", "Rounding": 3, "RaycastTarget": False}]}
    return {"name": name, "components": [rect([0, 0.5], [0, 0.5], [0.5, 0.5], pos, [size, size]),
              {"type": "Image", "Color": "#ffffff", "Shape": "Circle", "RaycastTarget": False}],
            "children": [bar("Vertical", size * 0.24, size * 0.66), bar("Horizontal", size * 0.66, size * 0.24)]}


def _icon(name, shape, pos, size, color, back="#000000a0"):
    return {"name": name, "components": [rect([0, 0.5], [0, 0.5], [0.5, 0.5], pos, [size, size]),
              {"type": "Image", "Color": back, "Shape": "Circle", "RaycastTarget": False}],
            "children": [{"name": "Glyph", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-14, -14]),
              {"type": "Image", "Color": color, "Shape": shape, "Thickness": 6, "RaycastTarget": False}]}]}


def _bar(name, id_, y, color, icon):
    """A labelled bar: its icon, the bar (its "Fill" child carries `id_`) and the number it shows."""
    x0 = HUD_MARGIN + 34
    return {"name": name, "components": [rect([0, 1], [0, 1], [0, 0.5], [0, y], [700, 64])], "children": [
        icon,
        {"name": "Bar", "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [x0 + 46, 0], [470, 44]),
            {"type": "Image", "Color": "#000000b0", "Shape": "RoundedRect", "Rounding": 12, "RaycastTarget": False}],
         "children": [{"name": "Fill", "id": id_, "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-10, -10]),
            {"type": "Image", "Color": color, "Shape": "RoundedRect", "Rounding": 8, "FillMethod": "Horizontal", "RaycastTarget": False}]}]},
        {"name": "Value", "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [x0 + 530, 0], [130, 60]),
            {"type": "Text", "Text": "100", "FontSize": 40, "Alignment": "MiddleLeft", "Color": "#ffffff", "OutlineColor": "#000000c0"},
            {"type": "FillText", "Source": "@" + id_, "Scale": 100}]}]}


def hud():
    m = HUD_MARGIN
    return {"name": "HUD", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 0}], "children": [
        {"name": "PlayerHUD", "id": "hud", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])], "children": [
            _bar("Health", "hp_fill", -m - 32, "#e8453c", _plus_icon("Icon", [m + 34, 0], 64, "#e8453c")),
            _bar("Stamina", "stamina_fill", -m - 108, "#f2c230", _icon("Icon", "Fist", [m + 34, 0], 64, "#f2c230")),
            {"name": "Lives", "components": [rect([0, 1], [0, 1], [0, 0.5], [m, -m - 190], [400, 72])], "children": [
                {"name": "Heart", "components": [rect([0, 0.5], [0, 0.5], [0.5, 0.5], [34, 0], [68, 68]),
                    {"type": "Image", "Color": "#ff4d5e", "Shape": "Heart", "RaycastTarget": False}]},
                {"name": "Times", "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [80, -2], [40, 60]),
                    {"type": "Text", "Text": "x", "FontSize": 40, "Alignment": "MiddleCenter", "Color": "#ffffffd0", "OutlineColor": "#000000c0"}]},
                {"name": "Count", "id": "lives", "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [122, 0], [200, 72]),
                    {"type": "Text", "Text": "5", "FontSize": 60, "Alignment": "MiddleLeft", "Color": "#ffffff", "OutlineColor": "#000000c0"}]}]}]}]}


def human_overrides():
    """The Player and ForCamRotate overrides that bind the human fighter to the HUD and controls."""
    return {"": {"Player": {"PlayerUI": "@hud", "Controls": "@touch", "UseBtn": "@use_btn", "HPBar": "@hp_fill", "StaminaBar": "@stamina_fill", "LivesBar": "@lives"},
                 "ForCamRotate": {"rotatingPanel": ["@camera_panel"]}}}


# --- touch controls --------------------------------------------------------------------------
# Shown only in touch mode (Player.ControlsInit); "touch" is the group, "camera_panel" the drag
# panel, "use_btn" the use/throw button that the grab zone shows while something is in reach. The
# joystick sits at the bottom left, the fight buttons around the attack button at the bottom right
# (the pause button is the match screens'). Positions and sizes are reference pixels of a
# 1920 x 1080 canvas that scales with the window; the cluster stays within 520 of the right edge
# and the joystick within 380 of the left, so they keep apart also in a tall portrait window
# (1080 x 2400: a canvas 966 wide).

def _touch_button(name, pos, size, color, icon, press, release=(), id_=None, active=True):
    """A round button at `pos` from the bottom-right corner. `press` and `release` list the
    (target, "Type.Operation", argument) bindings of its HoldButton: a press acts at once."""
    def lists(prefix, calls):
        return {prefix + "Targets": [t for t, _, _ in calls], prefix + "Calls": [c for _, c, _ in calls],
                prefix + "Args": [a for _, _, a in calls]}
    hold = {"type": "HoldButton"}
    hold.update(lists("OnPress", press))
    if release: hold.update(lists("OnRelease", release))
    o = {"name": name, "components": [rect([1, 0], [1, 0], [0.5, 0.5], pos, [size, size]),
        {"type": "Image", "Color": color, "Shape": "Circle"}, hold], "children": [
        {"name": "Ring", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
            {"type": "Image", "Color": "#ffffffa0", "Shape": "Ring", "Thickness": 6, "RaycastTarget": False}]},
        {"name": "Icon", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [size * 0.52, size * 0.52]),
            {"type": "Image", "Color": "#ffffff", "Shape": icon, "RaycastTarget": False}]}]}
    if id_: o["id"] = id_
    if not active: o["active"] = False
    return o


def touch_controls(human="@human"):
    """Joystick, camera drag panel and the fight buttons: attack (a tap punches, a hold of 0.5 s
    is the heavy attack), dodge, jump, sprint and use/throw."""
    return {"name": "TouchControls", "id": "touch", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 1}], "children": [
        {"name": "CameraPanel", "id": "camera_panel", "components": [rect([0.4, 0], [1, 0.85], [0.5, 0.5], [0, 0], [0, 0]),
            {"type": "Image", "Color": "#ffffff00", "RaycastTarget": True}, {"type": "Rotation_Panel"}]},
        {"name": "Joystick", "components": [rect([0, 0], [0, 0], [0.5, 0.5], [230, 230], [300, 300]),
            {"type": "Image", "Color": "#ffffff30", "Shape": "Circle", "RaycastTarget": True},
            {"type": "Joystick", "Control": human}]},
        _touch_button("AttackButton", [-210, 210], 230, "#e0483ad0", "Fist",
                      press=[(human, "Player.HeavyAtackTimerStart", "")],
                      release=[(human, "Player.Punch", ""), (human, "Player.HeavyAtackTimerReset", "")]),
        _touch_button("JumpButton", [-450, 140], 140, "#2f9be8c0", "ArrowUp",
                      press=[(human, "ControlInput.JumpInput", "true")],
                      release=[(human, "ControlInput.JumpInput", "false")]),
        _touch_button("DodgeButton", [-430, 360], 140, "#7a5ce0c0", "Roll", press=[(human, "Player.Dodge", "")]),
        _touch_button("SprintButton", [-200, 460], 130, "#f2a830c0", "Sprint",
                      press=[(human, "ControlInput.SprintInput", "true")],
                      release=[(human, "ControlInput.SprintInput", "false")]),
        _touch_button("UseButton", [-410, 570], 130, "#34c46ec8", "Hand", press=[(human, "Player.Grab", "")],
                      id_="use_btn", active=False),
    ]}


# --- match screens: pause, result and start countdown ----------------------------------------
# Every level takes these from here. Ids the level's GameManager binds (match_manager() gives the
# binding): "pause_btn", "pause_menu", "win_lose", "win_caption", "lose_caption", "win_row",
# "win_reward_text", "killed_text", "kill_reward_text", "reward_text"; the countdown's label is
# "countdown_label". `manager` is the object carrying the GameManager, `timer` the StartTimer's.

def _label(name, text=None, text_id=None, size=40, color="#ffffff", off=(0, 0), box=(600, 60), align="MiddleCenter",
           anchor=(0.5, 0.5), pivot=(0.5, 0.5), id_=None, outline="#00000000"):
    t = {"type": "Text", "FontSize": size, "Color": color, "Alignment": align, "OutlineColor": outline}
    if text_id: t["TextId"] = text_id
    else: t["Text"] = text or ""
    o = {"name": name, "components": [rect(list(anchor), list(anchor), list(pivot), list(off), list(box)), t]}
    if id_: o["id"] = id_
    return o


def _button(name, text_id, off, size, color, target, call, text_color="#1b1b1b"):
    return {"name": name, "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], off, size),
        {"type": "Image", "Color": color, "Shape": "RoundedRect", "Rounding": 22},
        {"type": "Button", "OnClickTargets": [target], "OnClickCalls": [call], "OnClickArgs": [""]}],
        "children": [{"name": "Label", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
            {"type": "Text", "FontSize": 40, "Color": text_color, "Alignment": "MiddleCenter", "TextId": text_id}]}]}


def _overlay(name, id_, panel_size, panel_color, children):
    return {"name": name, "id": id_, "active": False, "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
        {"type": "Image", "Color": "#05070cb0", "RaycastTarget": True}], "children": [
        {"name": "Panel", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], panel_size),
            {"type": "Image", "Color": panel_color, "Shape": "RoundedRect", "Rounding": 36}], "children": children}]}


def _result_row(name, label_id, y, value_id, value_text, extra=None, id_=None):
    kids = [_label("Label", text_id=label_id, size=38, color="#e8eefc", off=(40, 0), box=(420, 60), align="MiddleLeft",
                   anchor=(0, 0.5), pivot=(0, 0.5)),
            {"name": "Coin", "components": [rect([1, 0.5], [1, 0.5], [0.5, 0.5], [-60, 0], [44, 44]),
                {"type": "Image", "Color": "#ffc83a", "Shape": "Circle", "RaycastTarget": False}]},
            _label("Value", text=value_text, size=44, color="#ffd75e", off=(-100, 0), box=(220, 60), align="MiddleRight",
                   anchor=(1, 0.5), pivot=(1, 0.5), id_=value_id)]
    if extra: kids.append(extra)
    o = {"name": name, "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, y], [720, 78]),
        {"type": "Image", "Color": "#ffffff14", "Shape": "RoundedRect", "Rounding": 16, "RaycastTarget": False}], "children": kids}
    if id_: o["id"] = id_
    return o


def match_screens(manager="@gm"):
    """The on-screen pause button, the pause screen and the result screen (both hidden)."""
    pause_btn = {"name": "PauseBtn", "id": "pause_btn", "components": [rect([1, 1], [1, 1], [0.5, 0.5], [-80, -80], [104, 104]),
        {"type": "Image", "Color": "#00000080", "Shape": "Circle"},
        {"type": "Button", "OnClickTargets": [manager], "OnClickCalls": ["GameManager.PauseGame"], "OnClickArgs": [""]}],
        "children": [{"name": "Bar%d" % i, "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [14, 44]),
            {"type": "Image", "Color": "#ffffff", "Shape": "RoundedRect", "Rounding": 4, "RaycastTarget": False}]}
            for i, x in ((1, -13), (2, 13))]}
    pause = _overlay("PauseMenu", "pause_menu", [640, 600], "#1d2b45f0", [
        _label("Title", text="II", size=110, color="#ffffff", off=(0, 200), box=(500, 130), outline="#000000a0"),
        _button("Resume", "RESUME", [0, 50], [440, 100], "#3ed07a", manager, "GameManager.ResumeGame"),
        _button("Restart", "Restart", [0, -80], [440, 100], "#f5a623", manager, "GameManager.Restart"),
        _button("Menu", "MENU", [0, -210], [440, 100], "#d9dde6", manager, "GameManager.ToMenu"),
    ])
    result = _overlay("WinLoseScreen", "win_lose", [860, 860], "#172238f2", [
        dict(_label("WinCaption", text_id="YOUWIN", size=96, color="#ffd75e", off=(0, 330), box=(800, 130), outline="#000000c0",
                    id_="win_caption"), active=False),
        dict(_label("LoseCaption", text_id="YOULOSE", size=96, color="#ff6a5c", off=(0, 330), box=(800, 130), outline="#000000c0",
                    id_="lose_caption"), active=False),
        _result_row("WinRewardRow", "Victory", 190, "win_reward_text", "0", id_="win_row"),
        _result_row("KillsRow", "Knockedout", 95, "killed_text", "0",
                    extra=_label("PerKill", text="x0", size=34, color="#b9c6e6", off=(320, 0), box=(140, 60),
                                 align="MiddleLeft", anchor=(0, 0.5), pivot=(0, 0.5), id_="kill_reward_text")),
        _result_row("TotalRow", "TotalReward", -10, "reward_text", "+0"),
        _button("Next", "Next", [0, -150], [480, 100], "#3ed07a", manager, "GameManager.NextLvl"),
        _button("Restart", "AGAIN", [-130, -290], [220, 90], "#f5a623", manager, "GameManager.Restart"),
        _button("Menu", "MENU", [130, -290], [220, 90], "#d9dde6", manager, "GameManager.ToMenu"),
    ])
    return {"name": "MatchScreens", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 5}],
            "children": [pause_btn, pause, result]}


def countdown(timer="@start_timer", seconds=3):
    """The start countdown: 3, 2, 1 and the start word, then StartTimer.StartCharacter."""
    return {"name": "Countdown", "id": "countdown", "components": [
        {"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 4},
        {"type": "StartCountdown", "Timer": timer, "Label": "@countdown_label", "Seconds": seconds, "Screen": "@countdown",
         "TickSound": "./Tick"}], "children": [
        _label("Label", text="", size=260, color="#fff3c4", off=(0, 60), box=(1200, 320), outline="#000000d0", id_="countdown_label"),
        {"name": "Tick", "components": [{"type": "SoundSource", "Clip": "click", "Volume": 0.7}]}]}


def match_manager(music, music_index=0):
    """The GameManager component bound to the ids of match_screens(); `music` lists music object ids."""
    return {"type": "GameManager", "WinRewardText": "@win_reward_text", "KilledEnemiesText": "@killed_text",
            "RewardText": "@reward_text", "KillRewardText": "@kill_reward_text", "WinLoseScreen": "@win_lose",
            "PauseMenu": "@pause_menu", "WinLoseText": ["@win_caption", "@lose_caption"], "PauseBtn": "@pause_btn",
            "Music": music, "MusicIndex": music_index, "ResultsInWinLoseScr": ["@win_row"]}


def portal_fx_template():
    """The respawn portal effect (assets/templates/portal_fx.json)."""
    return {"comment": "The effect a respawned fighter appears in; removes itself.", "name": "PortalFx", "components": [
        {"type": "ParticleEffect", "Preset": "Portal", "PlayOnAwake": True},
        {"type": "SoundSource", "Clip": "portal", "PlayOnEnable": True, "Spatial": True},
        {"type": "RemoveAfter", "Seconds": 2.0}]}


# --- props and hazards -----------------------------------------------------------------------
# Placements of the templates written by gen_prop_templates.py. Each returns a list of scene
# objects to add to the level. Positions are the object's base on the ground (y of the floor top).

def _place(template, name, pos, yaw=0, overrides=None, scale=None):
    o = {"template": template, "name": name, "position": list(pos), "rotation": [0, yaw, 0]}
    if overrides: o["overrides"] = overrides
    if scale: o["scale"] = list(scale)
    return o


def crate(name, pos, yaw=0):
    """A wooden crate to pick up and throw (0.7 m cube; breaks into planks on a fighter)."""
    return [_place("prop_crate", name, [pos[0], pos[1] + 0.36, pos[2]], yaw)]


def barrel(name, pos, yaw=0):
    """A heavy metal barrel to pick up and throw (never breaks, knocks back 1.5 times harder)."""
    return [_place("prop_barrel", name, [pos[0], pos[1] + 0.49, pos[2]], yaw)]


def fence(name, pos, yaw=0):
    """A 2 m fence section that flying props and blasts break."""
    return [_place("prop_fence", name, pos, yaw)]


def vase(name, pos, yaw=0):
    """A clay vase that blows, flying props and blasts break; AI fighters go for it."""
    return [_place("prop_vase", name, pos, yaw)]


def medkit(name, pos, respawn=20):
    """A medkit (+30 health) that comes back `respawn` seconds after it is taken."""
    ov = {"": {"Items": {"TimeToRespawn": respawn}}} if respawn != 20 else None
    return [_place("prop_medkit", name, pos, overrides=ov)]


def water(name, center, size):
    """A water surface at `center` (its y is the surface) of `size` = [x, z] metres."""
    return [_place("prop_water", name, center, scale=[size[0], 1, size[1]])]


def kill_volume(name, center, size):
    """A kill volume box of `size` = [x, y, z] around `center` (below a drop-off edge)."""
    return [_place("prop_kill_volume", name, center, scale=size)]


def car(name, loop, speed=6, start=0):
    """A car driving the closed loop of ground points `loop` (at least two) at `speed` m/s; the
    waypoints are placed as a group "<name> Loop" beside it (ids "<name>_w<i>")."""
    key = name.lower().replace(" ", "_")
    ids = ["%s_w%d" % (key, i) for i in range(len(loop))]
    group = {"name": name + " Loop", "children": [
        {"name": "W%d" % i, "id": ids[i], "position": list(p)} for i, p in enumerate(loop)]}
    a, b = loop[start % len(loop)], loop[(start + 1) % len(loop)]
    yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
    c = _place("prop_car", name, a, yaw, overrides={"": {"CarLoopMover": {
        "Waypoints": ["@" + i for i in ids], "Speed": speed, "StartWaypoint": (start + 1) % len(loop)}}})
    return [group, c]


def level_bounds(put_back_props=False, margin=50, depth_margin=20):
    """The level's out-of-bounds net: fighters that leave the box around the level's geometry are
    knocked out, loose bodies removed (or put back). One per level."""
    return [{"name": "LevelBounds", "components": [{"type": "LevelBounds", "AutoBounds": True, "Margin": margin,
             "DepthMargin": depth_margin, "PutBackProps": put_back_props}]}]
