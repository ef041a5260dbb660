#!/usr/bin/python3
"""A small D-Bus tray host for the end-to-end tests, on the session bus of the environment.

  snwatcher.py watch ITEMS_FILE   own org.kde.StatusNotifierWatcher, report a host, and write the
                                  registered items (one "bus-name/path" a line) to ITEMS_FILE
  snwatcher.py activate ITEM      what a host does on a left click: Activate(0, 0)
  snwatcher.py labels ITEM        the labels of the item's menu entries, one a line
  snwatcher.py click ITEM LABEL   clicks the menu entry with that label (mnemonic '&' ignored)
  snwatcher.py tooltip ITEM       the item's tooltip: its title, then its text where it has one
"""
import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def watch(items_file):
    connection = bus()
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)

    def write_items():
        with open(items_file + ".tmp", "w") as out:
            out.write("".join(item + "\n" for item in items))
        os.replace(items_file + ".tmp", items_file)

    def on_call(conn, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            # An item may name its object path or only its bus name.
            item = sender + service if service.startswith("/") else service + "/StatusNotifierItem"
            if item not in items:
                items.append(item)
                write_items()
            conn.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (item,)))
        invocation.return_value(None)

    def on_get(conn, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    connection.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
    write_items()
    Gio.bus_own_name_on_connection(connection, "org.kde.StatusNotifierWatcher",
                                   Gio.BusNameOwnerFlags.NONE, None, None)
    GLib.MainLoop().run()


def split(item):
    name, _, path = item.partition("/")
    return name, "/" + path


def call(name, path, interface, method, args, reply=None):
    return bus().call_sync(name, path, interface, method, args,
                           GLib.VariantType.new(reply) if reply else None,
                           Gio.DBusCallFlags.NONE, 5000, None)


def menu_entries(name):
    item_name, item_path = split(name)
    menu_path = call(item_name, item_path, "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)").unpack()[0]
    layout = call(item_name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                  GLib.Variant("(iias)", (0, -1, ["label", "visible"])), "(u(ia{sv}av))").unpack()[1]
    entries = []

    # A hidden entry is exported too; a host leaves it out.
    def walk(node):
        ident, props, children = node
        if "label" in props and props.get("visible", True):
            entries.append((ident, props["label"].replace("&", "")))
        for child in children:
            walk(child)

    walk(layout)
    return item_name, menu_path, entries


def main(argv):
    command = argv[1]
    if command == "watch":
        watch(argv[2])
    elif command == "activate":
        name, path = split(argv[2])
        call(name, path, "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (0, 0)))
    elif command == "labels":
        for _, label in menu_entries(argv[2])[2]:
            print(label)
    elif command == "click":
        item_name, menu_path, entries = menu_entries(argv[2])
        ident = next(i for i, label in entries if label == argv[3])
        call(item_name, menu_path, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (ident, "clicked", GLib.Variant("i", 0), 0)))
    elif command == "tooltip":
        name, path = split(argv[2])
        tip = call(name, path, "org.freedesktop.DBus.Properties", "Get",
                   GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "ToolTip")), "(v)").unpack()[0]
        print("\n".join(part for part in (tip[2], tip[3]) if part))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
