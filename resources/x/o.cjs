/* Hollowmere skin: a light, quiet look for the main window.
   Qt style sheet. Fonts are the window's own; this sheet sets none. */

#Form1 {
    background-color: #ffffff;
}

/* Push buttons: soft vertical gradient, rounded corners, clear hover and press. */
QPushButton {
    color: #1d3557;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #ffffff, stop:1 #e9eff6);
    border: 1px solid #b9c7d6;
    border-bottom-color: #a3b3c4;
    border-radius: 6px;
    padding: 2px 10px;
}
QPushButton:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #ffffff, stop:1 #dceaf8);
    border-color: #5d8fc0;
}
QPushButton:pressed {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #d3e3f3, stop:1 #e6eef7);
    border-color: #3f74a8;
    padding-top: 3px;
}
/* The focus: a frame twice as strong as the hover's, in the accent blue; the
   padding gives back the extra pixel, so the caption stays where it was. */
QPushButton:focus {
    border: 2px solid #2f6499;
    padding: 1px 9px;
}
/* The scan button leads: the window's one accent. */
QPushButton#PushButton4 {
    color: #ffffff;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #4f86bd, stop:1 #2f6499);
    border: 1px solid #285a8c;
    border-bottom-color: #1f4a75;
}
QPushButton#PushButton4:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #5b93cb, stop:1 #3570a8);
    border-color: #1f4a75;
}
QPushButton#PushButton4:pressed {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #2b5d90, stop:1 #3a6fa3);
}
/* On the blue button a blue frame would vanish: the skin's darkest navy
   shows where the focus is. */
QPushButton#PushButton4:focus {
    border: 2px solid #10253f;
    padding: 1px 9px;
}

/* Deleting is the one command that removes anything: a warmer tone. */
QPushButton#PushButton5 {
    color: #8f2d1f;
}
QPushButton#PushButton5:hover {
    border-color: #c0643f;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #ffffff, stop:1 #fbe9e2);
}

QPushButton:disabled,
QPushButton#PushButton5:disabled {
    color: #9aa8b6;
    background-color: #f3f5f8;
    border-color: #d6dde5;
}

/* Lists: white, hairline frame, quiet header, gentle selection. */
QTreeView, QListView, QTableView {
    background-color: #ffffff;
    alternate-background-color: #f6f9fc;
    color: #1f2933;
    border: 1px solid #c3cfdb;
    border-radius: 4px;
    selection-background-color: #d6e6f7;
    selection-color: #10253f;
    outline: 0;
}
/* A list with the focus, also an empty one, shows it in its frame: the
   buttons' focus frame. */
QTreeView:focus, QListView:focus, QTableView:focus {
    border: 2px solid #2f6499;
}
/* Every row has the same box, whatever its state, so no row shifts when it
   is selected, hovered or has the focus. */
QTreeView::item, QListView::item, QTableView::item {
    border: 1px solid transparent;
    padding: 0px 2px;
}
/* The row that has the focus, while its list has it. */
QTreeView::item:focus, QListView::item:focus, QTableView::item:focus {
    border: 1px dotted #2f6499;
}
QTreeView::item:hover, QListView::item:hover {
    background-color: #eef4fb;
}
QTreeView::item:selected, QListView::item:selected {
    background-color: #d6e6f7;
    color: #10253f;
}
QHeaderView {
    background-color: #f3f6fa;
    border: none;
}
QHeaderView::section {
    color: #1d3557;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #fbfcfe, stop:1 #eaf0f6);
    border: none;
    border-bottom: 1px solid #c3cfdb;
    border-right: 1px solid #dde5ee;
    padding: 3px 6px;
}

/* Slim scroll bars. */
QScrollBar:vertical {
    background: #f3f6fa;
    width: 12px;
    margin: 0;
    border: none;
}
QScrollBar:horizontal {
    background: #f3f6fa;
    height: 12px;
    margin: 0;
    border: none;
}
QScrollBar::handle:vertical {
    background: #c2cedb;
    min-height: 24px;
    border-radius: 4px;
    margin: 2px;
}
QScrollBar::handle:horizontal {
    background: #c2cedb;
    min-width: 24px;
    border-radius: 4px;
    margin: 2px;
}
QScrollBar::handle:hover {
    background: #9fb2c6;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0;
    height: 0;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}

QToolTip {
    color: #1d3557;
    background-color: #ffffff;
    border: 1px solid #b9c7d6;
    padding: 3px;
}
