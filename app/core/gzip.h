#pragma once
// gzip decoding (RFC 1952), whole or piece by piece; a stream of several
// concatenated gzip members decodes to their contents one after the other.
#include "core/app_errors.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <stdexcept>

namespace rudo {

// Data that is not valid gzip, or that ends inside a member.
class GzipError : public AppError {
public:
    using AppError::AppError;
};

// A decoder fed with consecutive pieces of a gzip stream.
class GunzipStream {
public:
    GunzipStream();
    ~GunzipStream();
    GunzipStream(const GunzipStream&) = delete;
    GunzipStream& operator=(const GunzipStream&) = delete;

    // Decodes the next piece and returns the bytes it completes. Throws GzipError
    // on data that is not valid gzip; the stream is unusable afterwards.
    QByteArray feed(QByteArrayView piece);

    // Declares the end of the input. Throws GzipError when the stream was empty
    // or ends inside a member (cut short).
    void finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

// Decodes a whole gzip stream. Throws GzipError (see GunzipStream).
QByteArray gunzip(QByteArrayView data);

// Decodes a whole gzip stream of at most maxBytes decoded bytes; a longer one
// throws GzipError without decoding the rest (a crafted stream cannot exhaust
// memory).
QByteArray gunzip(QByteArrayView data, qsizetype maxBytes);

// Encodes data as one gzip member (deflate at the given level, memory level 8,
// default strategy, 15 window bits, the gzip header with no name or time).
QByteArray gzip(QByteArrayView data, int level = 6);

} // namespace rudo
