// The platform library's precompiled header: the shared one, plus the Qt
// headers its X11 backends read. Those backends compile in units of their
// own, and a Qt header first read after another file's X11 headers would
// meet X11's macros (None, Status, Bool...).
#include "CorePrecompiled.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
