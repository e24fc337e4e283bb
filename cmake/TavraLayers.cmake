# The layer order of the modules, bottom to top, declared once: a module includes and links only
# modules listed before it. src/<module>/ holds each one with its OVERVIEW.md. scripts/check-layers.sh
# reads this list and checks every include of src/ against it; tavra_module refuses a dependency on
# a module above.
set(TAVRA_LAYERS
    framework      # the application framework: values, files, pictures, menus, threads
    platform       # the operating system's services: Exif, icons, desktop services
    imaging        # picture decoding: header, reduced and full pictures, thumbnails
    foundation     # log, errors, messages, geometry, tweens, callbacks
    settings       # archives, preferences, settings documents, storage locations
    model          # files, folders, pickups, file actions, file types
    tasks          # task queue, picture memory and its disk cache
    style          # styles, themes, tool bar
    controls       # general widgets: tab bar, picture view, scroll bars, list boxes
    commands       # what both kinds of window share: the menu system and the service interfaces
    picedit        # editing steps
    viewers        # folder viewers: registry, state, commands
    panels         # the folder window's panels
    picturewindow  # picture windows and opened pictures
    folderwindow   # the tabbed folder window
    coreimage      # the subsystems the windows reach through their service interfaces
    fileinfo
    search
    output
    slideshow
    scripting
    renamer
    prefswindow
    feedback
    devtools
    app)           # the application: start-up, module table, menus of the application
