#pragma once

#include <QByteArray>
#include <QString>

// Content types of the files the internal server sends, by file extension (case ignored).
// Unknown extensions are "application/octet-stream".
QByteArray MimeTypeForExtension(const QString &extension); // with or without the leading "."
QByteArray MimeTypeForPath(const QString &path);
