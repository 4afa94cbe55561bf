#pragma once
// A map page for tests: it records every call (the function and its arguments as
// the JSON text that travels to the page), can refuse named functions, and loads
// by reporting its page as loaded at once. Its print preview can be made to fail.
// Functions can be refused at once or accepted and refused when the page runs them.

#include "map/map_page.h"

#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include <functional>
#include <utility>

class RecordingPage : public MduMap::MapPage {
public:
    bool Call(const QString& function, const QJsonArray& arguments, QString* error) override
    {
        if (refuse.contains(function)) {
            if (error) *error = function + QStringLiteral(" refused");
            return false;
        }
        if (refuseWhenRun.contains(function)) refusedWhenRun << function + QStringLiteral(": refused when run");
        const QString json = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
        calls << function + json;
        if (function == QLatin1String("getMapScale")) Form().boxZoom = QString::number(zoom);
        if (function == QLatin1String("setZoom") && !arguments.isEmpty()) zoom = arguments.at(0).toInt();
        if (onCall) onCall(function);
        return true;
    }
    void Navigate(const QString& path) override
    {
        navigations << path;
        if (loadAtOnce && events.documentComplete) events.documentComplete(path);
    }
    QStringList Settle() override
    {
        ++settles;
        return std::exchange(refusedWhenRun, {});
    }
    bool PrintPreview(QWidget* owner) override
    {
        ++previews;
        previewOwner = owner;
        return !previewFails;
    }

    // The calls of one function, arguments only.
    QStringList CallsOf(const QString& function) const
    {
        QStringList found;
        for (const QString& c : calls)
            if (c.startsWith(function + QLatin1Char('['))) found << c.mid(function.size());
        return found;
    }
    // The page's user: a marker event as the page reports it.
    void Marker(const QString& kind, const QString& id, const QString& lat, const QString& lon)
    {
        Form().boxID = id;
        Form().boxLat = lat;
        Form().boxLon = lon;
        for (auto& e : Form().select_evt)
            if (e.value == kind) e.checked = true;
        if (kind == QLatin1String("MOVE_MARKER")) {
            if (events.mouseUp) events.mouseUp();
        } else if (events.click) {
            events.click();
        }
    }

    QStringList calls;
    QStringList navigations;
    QSet<QString> refuse;
    // Accepted when called, refused when the page runs them (told by Settle).
    QSet<QString> refuseWhenRun;
    QStringList refusedWhenRun;
    int settles = 0;
    // Runs after each recorded call (a test's page acting meanwhile).
    std::function<void(const QString& function)> onCall;
    int zoom = 15;
    int previews = 0;
    QWidget* previewOwner = nullptr;
    // The preview cannot run (no printer, the page not ready).
    bool previewFails = false;
    bool loadAtOnce = true;
};
