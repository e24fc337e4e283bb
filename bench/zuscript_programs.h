/*
 * Supplies the source texts that the benchmark hands to the two engines. The script half of a pair
 * ends in Print and the Lua half in return, and both results are shown side by side, so a change
 * to one half must be made in the other too. Script lines end in \r, Lua lines in \n. The member
 * pair stands outside the array because its script needs a context with Width, Height and Rof.
 */
#pragma once
// The micro-programs of the script engine's benchmark, each in ZuScript and in Lua 5.4, doing the
// same work and printing (returning) the same number.

namespace ZuBenchPrograms {

struct Pair {
    const char* name;
    const char* zu;
    const char* lua;
};

// The halves must agree in detail. Mid(s, 2, 3) takes a length and string.sub(s, 2, 4) an end
// position: both give "tem" from "item1;". Lua stores a(i) at i + 1, and both sieves reach index n
// itself. The results stay within 32 bits: in the first loop s + i * 3 is at most 301,000,002, and
// the five array passes add 149,999,970.
inline const Pair kPrograms[] = {
    {"loops and arithmetic",
     "Dim s, i As Integer\r"
     "For i = 1 To 100000000\r"
     "s = (s + i * 3) Mod 1000003\r"
     "Next\r"
     "Print s",
     "local s = 0\n"
     "for i = 1, 100000000 do s = (s + i * 3) % 1000003 end\n"
     "return s"},
    {"function calls",
     "Function Fib(n As Integer) As Integer\r"
     "If n < 2 Then\r"
     "Return n\r"
     "End If\r"
     "Return Fib(n - 1) + Fib(n - 2)\r"
     "End Function\r"
     "Print Fib(32)",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "return fib(32)"},
    {"string building",
     "Dim s, text As String\r"
     "Dim i, total As Integer\r"
     "For i = 1 To 1000000\r"
     "s = \"item\" + Str(i) + \";\"\r"
     "total = total + Len(s) + Len(Mid(s, 2, 3))\r"
     "If i Mod 10 = 0 Then\r"
     "text = text + s\r"
     "End If\r"
     "Next\r"
     "Print total + Len(text)",
     "local parts, total = {}, 0\n"
     "for i = 1, 1000000 do\n"
     "  local s = \"item\" .. tostring(i) .. \";\"\n"
     "  total = total + #s + #string.sub(s, 2, 4)\n"
     "  if i % 10 == 0 then parts[#parts + 1] = s end\n"
     "end\n"
     "return total + #table.concat(parts)"},
    {"array work",
     "Dim n, i, j, count, k, sum As Integer\r"
     "n = 10000000\r"
     "Dim comp(n) As Boolean\r"
     "For i = 2 To n\r"
     "If Not comp(i) Then\r"
     "count = count + 1\r"
     "For j = i + i To n Step i\r"
     "comp(j) = True\r"
     "Next\r"
     "End If\r"
     "Next\r"
     "Dim a(n - 1) As Integer\r"
     "For i = 0 To n - 1\r"
     "a(i) = i Mod 7\r"
     "Next\r"
     "For k = 1 To 5\r"
     "For i = 0 To n - 1\r"
     "sum = sum + a(i)\r"
     "Next\r"
     "Next\r"
     "Print count + sum",
     "local n, count, sum = 10000000, 0, 0\n"
     "local comp = {}\n"
     "for i = 0, n do comp[i] = false end\n"
     "for i = 2, n do\n"
     "  if not comp[i] then\n"
     "    count = count + 1\n"
     "    for j = i + i, n, i do comp[j] = true end\n"
     "  end\n"
     "end\n"
     "local a = {}\n"
     "for i = 0, n - 1 do a[i + 1] = i % 7 end\n"
     "for k = 1, 5 do\n"
     "  for i = 0, n - 1 do sum = sum + a[i + 1] end\n"
     "end\n"
     "return count + sum"},
};

// The member-call loop: a context's getter and setter over a 6000 x 4000 buffer, against Lua's
// loop over a table of that size.
inline const char* kMemberZu =
    "Dim X, Y, W, H As Integer\r"
    "W = Width\r"
    "H = Height\r"
    "For Y = 0 To H - 1\r"
    "For X = 0 To W - 1\r"
    "Rof(X, Y) = 255 - Rof(X, Y)\r"
    "Next\r"
    "Next\r"
    "Print Rof(1, 1)";
// The table is flat and counts from 1, so cell (x, y) is y * w + x + 1. The returned t[w + 2] is
// thus cell (1, 1), the one the script prints: 255 - 0 = 255.
inline const char* kMemberLua =
    "local w, h = 6000, 4000\n"
    "local t = {}\n"
    "for i = 1, w * h do t[i] = 0 end\n"
    "for y = 0, h - 1 do\n"
    "  for x = 0, w - 1 do\n"
    "    t[y * w + x + 1] = 255 - t[y * w + x + 1]\n"
    "  end\n"
    "end\n"
    "return t[w + 2]";

}  // namespace ZuBenchPrograms
