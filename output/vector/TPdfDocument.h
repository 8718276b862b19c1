#pragma once
// A PDF file written front to back as it is made: numbered objects, each written once in any
// order, and at the end the table of where each one starts, which readers find from the file's
// last lines. Nothing is held but that table and a buffer.
//
// Every call writes through the buffer to the sink, whose failure travels out of whichever call
// meets it.

#include "platform/files/TTextSink.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class TPdfDocument {
    // The sink, counting the bytes that pass, so that each object's place in the file is known.
    class TCountingSink : public TByteSink {
    public:
        explicit TCountingSink(TByteSink& out) : Out(out) {}
        using TByteSink::Write;
        void Write(std::span<const std::uint8_t> bytes) override
        {
            Out.Write(bytes);
            Count += bytes.size();
        }
        std::uint64_t Count = 0;

    private:
        TByteSink& Out;
    };

    TCountingSink Counter; // before Text, which writes through it

public:
    // Writes the file's header.
    explicit TPdfDocument(TByteSink& out);

    // A number for an object written later; objects may refer to it before that.
    int NewObject();
    // Starts the object of that number: what follows in Text, up to EndObject, is its value.
    void BeginObject(int object);
    void EndObject();
    // The object as a stream of those bytes: its dictionary holds the entries given (each with its
    // leading slash) and the bytes' length.
    void StreamObject(int object, std::string_view entries, std::span<const std::uint8_t> bytes);
    // The table of objects and the trailer naming the root object and the information dictionary,
    // then everything still buffered goes to the sink. Every object numbered must have been written.
    void Finish(int root, int info);

    TTextSink Text;

private:
    std::uint64_t Position();

    std::vector<std::uint64_t> Offsets; // by object number less one; 0 until written
};
