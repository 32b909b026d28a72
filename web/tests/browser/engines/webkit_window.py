#!/usr/bin/python3
"""A bare WebKitGTK browser for WebKitWebDriver: one undecorated window of exactly the size
asked for, holding only a web view, so that a page can be seen at a phone's 360x640 (the
stock MiniBrowser's header bar keeps its window at least 447 px wide).

    webkit_window.py --automation [--size=WIDTHxHEIGHT] [--dark]

WebKitWebDriver starts it with the arguments of the session's webkitgtk:browserOptions. No
proxy is needed to keep it off the network: it loads only what the session asks for."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402


def option(name, default):
    prefix = f"--{name}="
    return next((a[len(prefix):] for a in sys.argv[1:] if a.startswith(prefix)), default)


def main():
    if "--automation" not in sys.argv[1:]:
        sys.exit("webkit_window.py: only for WebKitWebDriver (--automation)")
    width, height = (int(n) for n in option("size", "360x640").split("x"))
    Gtk.Settings.get_default().set_property("gtk-application-prefer-dark-theme", "--dark" in sys.argv[1:])

    context = WebKit2.WebContext(website_data_manager=WebKit2.WebsiteDataManager.new_ephemeral())
    context.set_automation_allowed(True)
    windows = []

    def new_view(_session):
        view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
        window = Gtk.Window(decorated=False, resizable=False)
        window.set_default_size(width, height)
        window.set_size_request(width, height)
        window.add(view)
        view.connect("close", lambda _view: window.destroy())
        window.connect("destroy", lambda w: (windows.remove(w), windows or Gtk.main_quit()))
        windows.append(window)
        window.show_all()
        return view

    def started(_context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name("corvane-webkit-window")
        info.set_version(1, 0, 0)
        session.set_application_info(info)
        session.connect("create-web-view", new_view)

    context.connect("automation-started", started)
    Gtk.main()


if __name__ == "__main__":
    main()
