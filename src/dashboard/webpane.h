#pragma once
// The web pane's page events: each one goes to the host's web event logger as
// "name|source|value", value being the page element KezData's (empty without one).
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class Browser;

QByteArray WebEventMessage(const QString& name, const QString& source, const QString& value);
// One event: the debug lines and one logger call. kezData: nullopt when the page has no
// element KezData.
void browser_GenericListener(const QString& name, const QString& source, const std::optional<QString>& kezData);
// Connects the browser's page events to the listener.
void browser_Start(Browser& b);
// Tests: the logger calls go here instead of the host (nullptr: the host again).
void setWebEventLogger(std::function<void(const QByteArray&)> logger);
