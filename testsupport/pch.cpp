// Translation unit that carries the test programs' precompiled header.
