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

// A file that could not be made or written. Beside the message it keeps the file's name as built
// and the reason (the system's, as strerror gives it), which zarel-render adds and the window's
// box leaves out; either may be empty.
class EFileError : public Exception {
public:
    // The message is the lead, followed by the name where nameInMessage.
    EFileError(const std::string& lead, const std::string& fileName, const std::string& reason, bool nameInMessage);
    const std::string& FileName() const { return Name; }
    const std::string& Reason() const { return Why; }
    // The lead, the name as the caller shows it and the reason: "Cannot create file X: Permission
    // denied", "Stream write error: X: No space left on device".
    std::string WithReason(const std::string& shownName) const;

private:
    std::string Lead;
    std::string Name;
    std::string Why;
    bool NameInMessage;
};

// The fonts could not be read because the process may open no more files (its limit of open
// files, or the system's, is reached); the message gives the system's reason.
class ENoFileDescriptor : public Exception {
public:
    explicit ENoFileDescriptor(const std::string& reason) : Exception("Cannot open the font files: " + reason) {}
};

// A picture file could not be created or opened for writing; the name is the one as built.
class EFCreateError : public EFileError {
public:
    explicit EFCreateError(const std::string& fileName, const std::string& reason = "")
        : EFileError("Cannot create file", fileName, reason, true)
    {
    }
};

// Memory for the encoded picture could not be had.
class EStreamError : public Exception {
public:
    EStreamError() : Exception("Out of memory while expanding memory stream") {}
};

// A write put fewer bytes into a file than asked (a full disk, a file size limit), or the file
// could not be made durable. The message names no file: the window's box says no more.
class EWriteError : public EFileError {
public:
    explicit EWriteError(const std::string& fileName = "", const std::string& reason = "")
        : EFileError("Stream write error", fileName, reason, false)
    {
    }
};

// A picture that a file format cannot hold, or a drawing library that failed while encoding it;
// the message says which format and why.
class EEncodeError : public Exception {
public:
    explicit EEncodeError(const std::string& message) : Exception(message) {}
};

// A kind of file this build was made without, the library that writes it left out: "PDF is not
// in this build".
class ENotInBuild : public Exception {
public:
    explicit ENotInBuild(const std::string& kind) : Exception(kind + " is not in this build") {}
};
