#!/usr/bin/env python3
"""Turns an integer (int8) LSTM recognizer back into a float one that lstmtraining can continue.

lstmtraining refuses to continue from an integer model, and the committed zone model is one: its
float checkpoints lived only in a scratch folder. Each weight row of an int8 model is stored as
bytes and one scale, w = byte * scale, so the float weights are those values exactly (rounded to
the int8 grid, which the fine-tuning then refines).

    int2float.py IN.lstm OUT.lstm      (components from `combine_tessdata -e MODEL.traineddata X.lstm`)

The file is walked layer by layer; the walk must end exactly at the end of the file, so a format
that is not the expected one stops the conversion instead of writing a broken model.
"""
import struct
import sys

INT8_FLAG = 1
DOUBLE_FLAG = 128
INT_MODE_TRAINING_FLAG = 1
PLUMBING = {"Series", "Parallel", "Replicated", "ParBidiLSTM", "DepParUDLSTM", "Par2dLSTM",
            "RTLReversed", "TTBReversed", "XYTranspose"}
LSTMS = {"LSTM", "SummLSTM"}
FULLY_CONNECTED = {"Logistic", "LinLogistic", "LinTanh", "Tanh", "Relu", "Linear", "Softmax",
                   "SoftmaxNoCTC"}
TWO_INTS = {"Convolve", "Maxpool", "Reconfig"}
LAYER_SPECIFIC_LR = 64


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        if self.at + size > len(self.data):
            raise ValueError(f"truncated at {self.at}")
        chunk = self.data[self.at:self.at + size]
        self.at += size
        return chunk

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))

    def peek(self):
        return self.data[self.at]


def convert_weights(r, out):
    (mode,) = r.unpack("B")
    if not mode & INT8_FLAG:
        raise ValueError(f"weights at {r.at - 1} are not int8 (mode {mode})")
    rows, cols = r.unpack("II")
    r.take(1)  # the array's empty value
    values = r.take(rows * cols)
    (count,) = r.unpack("I")
    if count < rows:  # the list may be padded for SIMD
        raise ValueError(f"{count} scales for {rows} rows")
    scales = r.unpack(f"{count}d")
    out += struct.pack("<B", (mode & ~INT8_FLAG) | DOUBLE_FLAG)
    out += struct.pack("<IId", rows, cols, 0.0)
    floats = []
    for row in range(rows):
        for b in struct.unpack(f"<{cols}b", values[row * cols:(row + 1) * cols]):
            floats.append(b * scales[row])
    out += struct.pack(f"<{len(floats)}d", *floats)


def convert_network(r, out):
    start = r.at
    r.take(1)  # network type byte (NT_NONE: the name follows)
    (length,) = r.unpack("I")
    kind = r.take(length).decode()
    r.take(2)  # training state, needs backprop
    (flags, _ni, _no, _weights) = r.unpack("iiii")
    (name_length,) = r.unpack("I")
    r.take(name_length)
    out += r.data[start:r.at]
    if kind in PLUMBING:
        (children,) = r.unpack("I")
        out += struct.pack("<I", children)
        for _ in range(children):
            convert_network(r, out)
        if flags & LAYER_SPECIFIC_LR:
            (count,) = r.unpack("I")
            out += struct.pack("<I", count) + r.take(4 * count)
    elif kind == "Input":
        out += r.take(5 * 4)
    elif kind in TWO_INTS:
        out += r.take(2 * 4)
    elif kind in LSTMS:
        out += r.take(4)  # cell count
        # Four gates, five in a 2-D cell; the next layer or list starts with a byte below 128.
        while r.at < len(r.data) and r.peek() & INT8_FLAG and r.peek() & DOUBLE_FLAG:
            convert_weights(r, out)
    elif kind in FULLY_CONNECTED:
        convert_weights(r, out)
    else:
        raise ValueError(f"layer type {kind} not handled")


def convert(data):
    r = Reader(data)
    out = bytearray()
    convert_network(r, out)
    (length,) = r.unpack("I")
    out += struct.pack("<I", length) + r.take(length)  # network description
    (training_flags,) = r.unpack("i")
    out += struct.pack("<i", training_flags & ~INT_MODE_TRAINING_FLAG)
    out += r.take(3 * 4 + 3 * 4)  # iterations, null char; adam beta, learning rate, momentum
    if r.at != len(data):
        raise ValueError(f"{len(data) - r.at} bytes left after the model")
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(convert(data))


if __name__ == "__main__":
    main()
