"""The number rules of QuenorScript, for replaying a program's arithmetic.

A variable holds a number as a single-precision float; an expression is
worked out in doubles from the widened floats and narrowed again when it is
stored, passed as a number or returned. A number becomes text as C's "%g"
and text becomes a number as C's atof does, narrowed: a float variable
handed to a call or stored in a field goes as its text, and so does a
call's result stored in a variable. The replays beside this file follow
their .cs programs statement by statement with these rules, so that the
outputs run.sh expects of QuenorScript are worked out without the engine.
"""
import array
import ctypes
import ctypes.util

_cell = array.array('f', [0.0])


def f32(x):
    """x narrowed to single precision (and widened again)."""
    _cell[0] = x
    return _cell[0]


def text(x):
    """The text of a float variable's number: "%g"."""
    return '%g' % x


_libc = ctypes.CDLL(ctypes.util.find_library('c'))
_libc.strtod.restype = ctypes.c_double
_libc.strtod.argtypes = [ctypes.c_char_p, ctypes.c_void_p]


def number(t):
    """The number a text reads as: its leading number (0 without one),
    narrowed."""
    return f32(_libc.strtod(t.encode(), None))


def through_text(x):
    """A float variable handed on by its text (a call's argument, a field)."""
    return number(text(x))


def float_length(x, digits):
    """mFloatLength: the float argument with that many decimals."""
    return '%.*f' % (min(digits, 9), f32(x))
