#pragma once

#include <QString>

namespace tovak {

// The result of a core operation: done, or refused/failed with the text to show.
struct Outcome {
    bool ok = true;
    QString message;
    bool refused = false;  // a business rule said no; nothing went wrong

    static Outcome done(const QString& message = {}) { return {true, message}; }
    static Outcome failed(const QString& message) { return {false, message}; }
    static Outcome refusedWith(const QString& message) { return {false, message, true}; }
    explicit operator bool() const { return ok; }
};

// A row looked up: found, not there, or the lookup failed (its outcome says why; a failed
// lookup is never taken for a missing row by a caller that asks).
struct Found {
    Outcome outcome;
    bool found = false;
    explicit operator bool() const { return found; }
};

}  // namespace tovak
