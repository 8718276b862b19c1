#pragma once
// The failures the drawing platform and the model report. Each carries the exact text the user
// sees; the window's error box and zarel-render append the full stop.

#include <exception>
#include <stdexcept>
#include <string>

// The text a failure shows: an exception's own message, "Out of memory" for an allocation the
// standard library could not make, "Unknown failure" for anything else.
std::string FailureMessage(std::exception_ptr failure);

// Root of every failure the program reports to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Memory for a figure, a picture or a list could not be had.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// A list index outside the list, or a list asked to grow beyond its cap.
class EListError : public Exception {
public:
    EListError() : Exception("List index out of bounds") {}
};

// A bitmap of the requested size could not be made.
class EOutOfResources : public Exception {
public:
    EOutOfResources() : Exception("Out of system resources") {}
};

// No font at all could be loaded for drawing text.
class EFontError : public Exception {
public:
    explicit EFontError(const std::string& message) : Exception(message) {}
};

// A picture file could not be created or opened for writing; the name is the one as built.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& fileName) : Exception("Cannot create file " + fileName) {}
};

// Memory for the encoded picture could not be had.
class EStreamError : public Exception {
public:
    EStreamError() : Exception("Out of memory while expanding memory stream") {}
};

// A write put fewer bytes into a file than asked (a full disk, a file size limit).
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// A picture that a file format cannot hold, or a drawing library that failed while encoding it;
// the message says which format and why.
class EEncodeError : public Exception {
public:
    explicit EEncodeError(const std::string& message) : Exception(message) {}
};
