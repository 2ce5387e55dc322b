#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

// Receives the addresses the code under test hands to QDesktopServices::openUrl, instead of a
// browser or mail program: install it with QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
