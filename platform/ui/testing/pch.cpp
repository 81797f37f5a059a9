// Translation unit that carries the window tests' precompiled header.
