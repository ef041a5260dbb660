# A desktop notification server for the end-to-end tests: it shows nothing and writes one JSON
# line per call to the file given as its argument. It reads markup in bodies and offers actions,
# as many do. A test plays the user's click on an action through the extra interface
# org.vantle.TestControl: InvokeAction(id, key), answered after the signals went out.
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify">
    <arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface>
<interface name="org.vantle.TestControl">
  <method name="InvokeAction"><arg type="u"/><arg type="s"/></method>
</interface></node>
"""
PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"

log = open(sys.argv[1], "a", buffering=1)
last_id = 0


def record(**entry):
    log.write(json.dumps(entry) + "\n")


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body", "body-markup"],)))
    elif method == "Notify":
        app, _, icon, summary, body, actions, hints, timeout = parameters.unpack()
        last_id += 1
        image = hints.get("image-data")
        record(event="notify", id=last_id, app=app, icon=icon, summary=summary, body=body,
               urgency=hints.get("urgency"), timeout=timeout,
               image=[image[0], image[1]] if image else None, actions=actions)
        invocation.return_value(GLib.Variant("(u)", (last_id,)))
    elif method == "CloseNotification":
        (nid,) = parameters.unpack()
        record(event="close", id=nid)
        connection.emit_signal(None, PATH, interface, "NotificationClosed", GLib.Variant("(uu)", (nid, 3)))
        invocation.return_value(None)
    elif method == "InvokeAction":
        nid, key = parameters.unpack()
        record(event="action", id=nid, key=key)
        notifications = "org.freedesktop.Notifications"
        connection.emit_signal(None, PATH, notifications, "ActionInvoked", GLib.Variant("(us)", (nid, key)))
        # As a server does after an action on a notification that is not resident.
        connection.emit_signal(None, PATH, notifications, "NotificationClosed", GLib.Variant("(uu)", (nid, 2)))
        invocation.return_value(None)
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("e2e", "tests", "1", "1.2")))


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
for interface_info in Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces:
    bus.register_object(PATH, interface_info, on_call, None, None)
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE,
                               lambda *_: record(event="ready"), lambda *_: sys.exit(1))
GLib.MainLoop().run()
