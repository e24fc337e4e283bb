/*
 * Translates BASIC-like script text into a flat instruction list over three banks of slots
 * (numbers, strings, references). Run splits the source into token lines, Pass1 records procedure
 * headings and main-program Dims, then the main program and after it the procedures are compiled.
 * For a statement the parser builds a tree, Gen turns it into instructions, and forward jumps are
 * patched when their block closes. The steps share the output program, the frame `fn`, the token
 * cursor and `curLine`. A Fault ends one statement, Stop the whole compile. Pass1 comes first
 * because bodies may call procedures further down.
 */
#include "framework/zuscript/ZuCompiler.h"

#include "framework/zuscript/ZuLexer.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <deque>
#include <map>

namespace {

// A statement's first failing check: its error number and the token at fault (may be empty).
struct Fault {
    // Selects the text in ZuCompiler::Message. Errors found by the lexer travel through the same
    // field, so both sides use one numbering.
    int number;
    QString token;
};
// The compile stops at once (a compile limit, or the error cap).
struct Stop {};

// Statements that begin with one of these words end with error 4. The entries are compared with
// token keys, which are case-folded, so a new word has to be written in lower case or it will not
// match.
const QSet<QString>& Error4Words() {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"class", "module", "interface", "inherits", "implements", "structure", "enum",
                              "property", "declare", "private", "public", "protected", "shared", "static", "goto",
                              "redim", "try", "catch", "finally", "raise", "new"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Event words, which get error 30 when they begin a statement. They are kept apart from the error
// 4 words because the number shown differs, but both sets end up in ReservedWords.
const QSet<QString>& Error30Words() {
    static const QSet<QString> words = {QStringLiteral("addhandler"), QStringLiteral("removehandler"),
                                        QStringLiteral("raiseevent"), QStringLiteral("event")};
    return words;
}

// Words that TakeName refuses as the name of a variable, parameter or procedure. The names of the
// types are among them, so a script cannot declare a variable called Color. Self, Me and Super are
// here too, but CheckSelf has to look at a token first, so that they get their own error numbers
// instead of the general error 1.
const QSet<QString>& ReservedWords() {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"and", "as", "boolean", "byref", "byval", "case", "color", "dim", "double", "else",
                              "elseif", "end", "exit", "false", "for", "function", "if", "integer", "is", "mod",
                              "next", "nil", "not", "object", "or", "return", "select", "step", "string", "sub",
                              "then", "to", "true", "wend", "while", "xor", "self", "me", "super"})
            s.insert(QString::fromLatin1(w));
        s.unite(Error4Words());
        s.unite(Error30Words());
        return s;
    }();
    return words;
}

// Boolean and Color values also live in the number bank, yet they do not count as numeric: True +
// 1 is a type mismatch (error 2) although both operands sit in number slots.
bool IsNumeric(ZuType t) { return t == ZuType::Integer || t == ZuType::Double; }

// ---- Expression trees (compile time only) ----

enum class NK { Int, Dbl, Str, Col, Bool, Nil, Name, Call, Unary, Binary };

// The order carries meaning. The comparisons must stay contiguous from B_Eq to B_Ge, because `op -
// B_Eq` is added to the first opcode of a comparison family and indexes the table of inverted
// jumps. OpText indexes its strings by the values up to B_Xor.
enum BinOp { B_Add, B_Sub, B_Mul, B_Div, B_IDiv, B_Mod, B_Eq, B_Ne, B_Lt, B_Le, B_Gt, B_Ge, B_And, B_Or, B_Xor,
             U_Neg, U_Plus, U_Not };

// Nodes are owned by the compiler's `nodes` deque and are linked by plain pointers, so a pointer
// is valid until the next statement clears the deque.
struct Node {
    NK kind = NK::Int;
    // A BinOp value, meaningful for Unary and Binary nodes.
    int op = 0;
    // Holds an integer literal, a colour literal, or 0 and 1 for False and True.
    int64_t integer = 0;
    double number = 0;
    QString text;  // literal text, or the name as written
    QString key;   // case-folded name
    std::vector<Node*> args;
    // A Unary node keeps its single operand here and leaves `right` null.
    Node* left = nullptr;
    Node* right = nullptr;
};

struct VarInfo {
    QString name;
    ZuType type = ZuType::Integer;
    int dims = 0;  // 0 scalar, 1 or 2 for arrays
    // An index within one bank, not within the frame as a whole. The bank follows from the type
    // and from whether the variable is an array, so an Integer and a String variable may both have
    // slot 0.
    int slot = 0;
    // Set for variables of the main program. Its own code addresses them directly as frame slots;
    // a procedure has to go through the get-global and set-global instructions.
    bool global = false;
    // The line of the Dim. Lookup uses it to hide a global from main-program statements that stand
    // above its declaration.
    int line = 0;
};

struct ParamInfo {
    QString name;
    ZuType type = ZuType::Integer;
    int dims = 0;
    // Array parameters are by reference whatever the heading says; the places that fill this
    // structure set the flag for them.
    bool byRef = false;
};

struct ProcInfo {
    QString name;
    QString key;
    // Decides which of Exit Sub and Exit Function is accepted, whether Return needs a value, and
    // whether the procedure may stand in an expression.
    bool isFunction = false;
    ZuType result = ZuType::None;
    std::vector<ParamInfo> params;
    int headLine = 0;
    int endLine = -1;  // the End Sub/Function line; -1 when missing
    // Script procedures count from 1, because entry 0 belongs to the main program. This is
    // therefore one more than the position in `procs`.
    int index = 0;     // in ZuProgram::procs
    bool bad = false;
};

// One operand of an expression: where its value is, and how to write it back when it is an
// lvalue passed ByRef.
struct Opnd {
    ZuType type = ZuType::None;
    // Above zero when the operand is a whole array, in which case the slot is one of the reference
    // bank.
    int dims = 0;
    // Stays -1 when there is no value, as for the result of a Sub.
    int slot = -1;
    // Tells whether the operand can be written to. Temp is the value of an expression and is
    // refused for a scalar ByRef parameter. Local names the variable's own slot, so code must not
    // use that slot as scratch space. Global and Element are copies in a temporary that need a
    // store after a ByRef call.
    enum Where { Temp, Local, Global, Element } where = Temp;
    // The slot in the global frame that the temporary in `slot` was read from.
    int globalSlot = -1;
    int arr = -1, i1 = -1, i2 = -1;  // an element's array and index slots
};

// A candidate for overload resolution: a host overload or a script procedure.
struct Cand {
    // One of `host` and `proc` is set, and CallWith chooses the kind of call by testing `host`.
    const ZuOverload* host = nullptr;
    const ProcInfo* proc = nullptr;
    std::vector<ParamInfo> params;
    ZuType result = ZuType::None;
};

// One open If, Select, For or While. It is pushed when its opening line is met and popped by the
// matching closing line, and in between it collects the instructions whose jump targets are not
// known yet.
struct Block {
    enum Kind { If, Select, For, While } kind;
    Block(Kind k, int l) : kind(k), line(l) {}
    // The opening line, which is where the error is reported if the block is not closed.
    int line;
    std::vector<int> exits;  // jumps to patch to the block's end
    int next = -1;           // If: the false jump; Select: the jump to the next Case
    bool sawElse = false;
    bool sawCase = false;
    bool broken = true;  // its opener failed: nothing runs, its inner clauses are not checked
    int top = 0;  // While: the condition; For: the first body instruction
    // Position of the loop's preparing instruction. Next writes the address after the loop into
    // it.
    int prep = -1;
    // A copy of the loop variable, used by Next to check an optional name and to address the slot
    // again.
    VarInfo forVar;
    // Slots for the end value and the step. They are hidden from the script and are filled once,
    // before the first round, so that assignments in the body cannot change the number of rounds
    // through them.
    int limit = -1, step = -1;
    // The slot that holds the value after Select Case, kept for the whole block.
    Opnd selector;
};

// Holds the state of a single compile. The program and the error list belong to the caller, and
// the host classes are read through references, so an instance must not outlive its arguments.
class Compiler {
public:
    Compiler(const ZuHostClass& context, ZuProgram& program, std::vector<ZuCompileError>& errors)
        : ctx(context), builtins(ZuHostClass::Builtins()), prog(program), errs(errors) {}

    void Run(const QString& source);

private:
    // ---- errors ----
    void Report(int line, int number, const QString& token) {
        // The first error of a line wins. Errors from Pass1 therefore hide later ones on the same
        // line, and follow-up faults do not produce a second message.
        if (errorLines.count(line))
            return;
        QString message = ZuCompiler::Message(number);
        if (!token.isEmpty())
            message += QStringLiteral("「") + token + QStringLiteral("」");
        // The map is ordered by line. Procedures are compiled after the main program, so errors
        // are found out of order, and this puts them back in source order.
        errorLines[line] = ZuCompileError{line, number, message};
        // The error is stored before the cap is tested, so the one that reaches the limit is still
        // part of the result.
        if (int(errorLines.size()) >= ZuCompiler::kMaxErrors)
            throw Stop{};
    }
    // Leaves the current statement through an exception. Being noreturn, it may end a function
    // that has a result or a switch case without a return after it. Instructions already emitted
    // for the statement stay in the program, but the recorded error makes Compile return false.
    [[noreturn]] static void Fail(int number, const QString& token = QString()) { throw Fault{number, token}; }

    // ---- tokens of the current statement ----
    const std::vector<ZuToken>* toks = nullptr;
    size_t pos = 0;
    // Gives null past the last token. IsOp and IsWord accept null and answer false, so the parser
    // can test the next token without checking for the end first.
    const ZuToken* Peek(size_t k = 0) const { return pos + k < toks->size() ? &(*toks)[pos + k] : nullptr; }
    bool AtEnd() const { return pos >= toks->size(); }
    bool IsOp(const ZuToken* t, ZuOp op) const { return t && t->kind == ZuTok::Op && t->op == op; }
    bool IsWord(const ZuToken* t, const char* word) const {
        return t && t->kind == ZuTok::Name && t->key == QLatin1String(word);
    }
    // Consumes the operator or fails with error 1, naming the token found in its place. At the end
    // of the line there is no such token and the message stands without one.
    void ExpectOp(ZuOp op) {
        if (!IsOp(Peek(), op))
            Fail(1, Peek() ? Peek()->text : QString());
        ++pos;
    }
    void ExpectWord(const char* word) {
        if (!IsWord(Peek(), word))
            Fail(1, Peek() ? Peek()->text : QString());
        ++pos;
    }
    void ExpectEnd() {
        if (!AtEnd())
            Fail(1, Peek()->text);
    }
    QString TakeName() {
        const ZuToken* t = Peek();
        if (!t || t->kind != ZuTok::Name)
            Fail(1, t ? t->text : QString());
        // Must come before the test of the reserved words. These contain Self, Me and Super as
        // well and would turn errors 32, 33 and 41 into error 1.
        CheckSelf(*t);
        if (ReservedWords().contains(t->key))
            Fail(1, t->text);
        ++pos;
        return t->text;
    }
    void CheckSelf(const ZuToken& t) {
        if (t.kind != ZuTok::Name) return;
        if (t.key == QLatin1String("self")) Fail(32, t.text);
        if (t.key == QLatin1String("me")) Fail(33, t.text);
        if (t.key == QLatin1String("super")) Fail(41, t.text);
    }
    // The supported type names are tried first. What is left is sorted into New (error 4), Self
    // and its relatives, other reserved words (error 1), and finally plain names, which count as
    // undeclared (error 11).
    ZuType TakeType() {
        const ZuToken* t = Peek();
        if (!t || t->kind != ZuTok::Name)
            Fail(1, t ? t->text : QString());
        ++pos;
        const QString& k = t->key;
        if (k == QLatin1String("integer")) return ZuType::Integer;
        if (k == QLatin1String("double")) return ZuType::Double;
        if (k == QLatin1String("boolean")) return ZuType::Boolean;
        if (k == QLatin1String("string")) return ZuType::String;
        if (k == QLatin1String("color")) return ZuType::Color;
        if (k == QLatin1String("object")) return ZuType::Object;
        if (k == QLatin1String("new")) Fail(4, t->text);
        CheckSelf(*t);
        if (ReservedWords().contains(k)) Fail(1, t->text);
        Fail(11, t->text);
    }

    // ---- parsing expressions ----
    std::deque<Node> nodes;
    // Current nesting of parentheses, argument lists, Not and signs. It bounds the parser's
    // recursion.
    int depth = 0;
    // A deque does not move its elements when it grows at the end, so the node pointers handed out
    // earlier stay valid. With a vector they would dangle after a reallocation.
    Node* NewNode(NK kind) {
        nodes.emplace_back();
        nodes.back().kind = kind;
        return &nodes.back();
    }
    // Paired with a `--depth` once the nested part has been parsed. When a fault skips that
    // decrement, the next Statement sets the count back to zero.
    void Enter() {
        if (++depth > ZuCompiler::kMaxNesting)
            Fail(5);
    }
    Node* Bin(int op, Node* l, Node* r) {
        Node* n = NewNode(NK::Binary);
        n->op = op;
        n->left = l;
        n->right = r;
        return n;
    }
    // The parse functions call each other from the loosest operators to the tightest: Or and Xor,
    // And, Not, comparisons, plus and minus, Mod, integer division, times and divide, signs. So 2
    // + 7 Mod 4 * 2 is read as 2 + (7 Mod (4 * 2)), which is 9.
    Node* ParseExpr() { return ParseOr(); }
    // Or and Xor share one level and group from the left: a Or b Xor c is (a Or b) Xor c.
    Node* ParseOr() {
        Node* l = ParseAnd();
        for (;;) {
            if (IsWord(Peek(), "or")) { ++pos; l = Bin(B_Or, l, ParseAnd()); }
            else if (IsWord(Peek(), "xor")) { ++pos; l = Bin(B_Xor, l, ParseAnd()); }
            else return l;
        }
    }
    Node* ParseAnd() {
        Node* l = ParseNot();
        while (IsWord(Peek(), "and")) { ++pos; l = Bin(B_And, l, ParseNot()); }
        return l;
    }
    // Not is looser than a comparison, so Not a = b negates the result of a = b. It is recognised
    // at this level alone: in a = Not b the right side begins below it, where Not is just a
    // reserved word, and the statement fails with error 1.
    Node* ParseNot() {
        if (IsWord(Peek(), "not")) {
            ++pos;
            Enter();
            Node* n = NewNode(NK::Unary);
            n->op = U_Not;
            n->left = ParseNot();
            --depth;
            return n;
        }
        return ParseCmp();
    }
    // Comparisons group from the left as well. 1 < 2 < 3 parses, but it then compares a Boolean
    // with an Integer and fails with error 2 during generation.
    Node* ParseCmp() {
        Node* l = ParseAdd();
        for (;;) {
            const ZuToken* t = Peek();
            if (!t || t->kind != ZuTok::Op) return l;
            int op;
            switch (t->op) {
            case ZuOp_Eq: op = B_Eq; break;
            case ZuOp_Ne: op = B_Ne; break;
            case ZuOp_Lt: op = B_Lt; break;
            case ZuOp_Le: op = B_Le; break;
            case ZuOp_Gt: op = B_Gt; break;
            case ZuOp_Ge: op = B_Ge; break;
            // An operator such as a comma or a closing parenthesis is left unread for the caller,
            // which knows whether it fits there.
            default: return l;
            }
            ++pos;
            l = Bin(op, l, ParseAdd());
        }
    }
    Node* ParseAdd() {
        Node* l = ParseMod();
        for (;;) {
            if (IsOp(Peek(), ZuOp_Plus)) { ++pos; l = Bin(B_Add, l, ParseMod()); }
            else if (IsOp(Peek(), ZuOp_Minus)) { ++pos; l = Bin(B_Sub, l, ParseMod()); }
            else return l;
        }
    }
    Node* ParseMod() {
        Node* l = ParseIDiv();
        while (IsWord(Peek(), "mod")) { ++pos; l = Bin(B_Mod, l, ParseIDiv()); }
        return l;
    }
    Node* ParseIDiv() {
        Node* l = ParseMul();
        while (IsOp(Peek(), ZuOp_Backslash)) { ++pos; l = Bin(B_IDiv, l, ParseMul()); }
        return l;
    }
    Node* ParseMul() {
        Node* l = ParseUnary();
        for (;;) {
            if (IsOp(Peek(), ZuOp_Star)) { ++pos; l = Bin(B_Mul, l, ParseUnary()); }
            else if (IsOp(Peek(), ZuOp_Slash)) { ++pos; l = Bin(B_Div, l, ParseUnary()); }
            else return l;
        }
    }
    // A sign is a node of its own, even in front of a literal. A right operand written as -5 is
    // therefore not an Int node and does not get the immediate form chosen in GenOperator.
    Node* ParseUnary() {
        if (IsOp(Peek(), ZuOp_Minus) || IsOp(Peek(), ZuOp_Plus)) {
            const bool minus = Peek()->op == ZuOp_Minus;
            ++pos;
            Enter();
            Node* n = NewNode(NK::Unary);
            n->op = minus ? U_Neg : U_Plus;
            n->left = ParseUnary();
            --depth;
            return n;
        }
        return ParsePrimary();
    }
    // Arguments after an opening parenthesis, up to its closing one.
    std::vector<Node*> ParseParenArgs() {
        ExpectOp(ZuOp_LParen);
        Enter();
        std::vector<Node*> args;
        // An empty list is accepted here and nowhere else: after a comma another expression has to
        // follow, so f(1,) fails with error 1.
        if (IsOp(Peek(), ZuOp_RParen)) {
            ++pos;
            --depth;
            return args;
        }
        for (;;) {
            args.push_back(ParseExpr());
            if (IsOp(Peek(), ZuOp_Comma)) { ++pos; continue; }
            ExpectOp(ZuOp_RParen);
            break;
        }
        --depth;
        return args;
    }
    Node* ParsePrimary() {
        const ZuToken* t = Peek();
        if (!t) Fail(1);
        switch (t->kind) {
        case ZuTok::Integer: { ++pos; Node* n = NewNode(NK::Int); n->integer = t->integer; return n; }
        case ZuTok::Double: { ++pos; Node* n = NewNode(NK::Dbl); n->number = t->number; return n; }
        case ZuTok::String: { ++pos; Node* n = NewNode(NK::Str); n->text = t->text; return n; }
        case ZuTok::Color: { ++pos; Node* n = NewNode(NK::Col); n->integer = t->integer; return n; }
        case ZuTok::Op:
            // Parentheses leave no trace in the tree. (x) gives the same node as x, and so it
            // still names the variable when it is passed ByRef.
            if (t->op == ZuOp_LParen) {
                ++pos;
                Enter();
                Node* inner = ParseExpr();
                ExpectOp(ZuOp_RParen);
                --depth;
                return inner;
            }
            Fail(1, t->text);
        case ZuTok::Name: break;
        }
        CheckSelf(*t);
        if (t->key == QLatin1String("true") || t->key == QLatin1String("false")) {
            ++pos;
            Node* n = NewNode(NK::Bool);
            n->integer = t->key == QLatin1String("true");
            return n;
        }
        if (t->key == QLatin1String("nil")) { ++pos; return NewNode(NK::Nil); }
        // Reached after True, False and Nil have been taken, so these reserved words still work as
        // values.
        if (ReservedWords().contains(t->key)) Fail(1, t->text);
        ++pos;
        Node* n = NewNode(NK::Name);
        n->text = t->text;
        n->key = t->key;
        // The parser cannot tell an array element from a call, since both are written name(...).
        // It makes a Call node for either, and GenCall decides by looking the name up.
        if (IsOp(Peek(), ZuOp_LParen)) {
            n->kind = NK::Call;
            n->args = ParseParenArgs();
        }
        return n;
    }
    // Arguments written without parentheses, up to the end of the statement. No arguments are
    // fine; leftover tokens after the last one are an error.
    std::vector<Node*> ParseArgList() {
        std::vector<Node*> args;
        if (AtEnd()) return args;
        for (;;) {
            args.push_back(ParseExpr());
            if (IsOp(Peek(), ZuOp_Comma)) { ++pos; continue; }
            ExpectEnd();
            return args;
        }
    }

    // ---- emitting ----
    int curLine = 0;
    // `prog.code` and `prog.lines` run in parallel, one source line for one instruction, so
    // instructions must be added here and not pushed directly. When the code limit is reached,
    // error 23 is recorded for the current line and the compile ends.
    void Emit(uint16_t op, int a = 0, int b = 0, int c = 0, int d = 0) {
        if (prog.code.size() >= size_t(ZuCompiler::kMaxCode)) {
            Report(curLine, 23, QString());
            throw Stop{};
        }
        prog.code.push_back(ZuIns{op, a, b, c, d});
        prog.lines.push_back(curLine);
    }
    int Here() const { return int(prog.code.size()); }
    void PatchD(int at, int target) { prog.code[size_t(at)].d = target; }
    // An unconditional jump keeps its target in `a`, the conditional ones in `d`. A block's `next`
    // can be either kind, a false jump for an If or a plain jump for a Case, so the opcode has to
    // be looked at.
    void PatchJump(int at, int target) {
        ZuIns& ins = prog.code[size_t(at)];
        if (ins.op == ZuOpJmp) ins.a = target;
        else ins.d = target;
    }

    // ---- frames ----
    struct Fn {
        bool isMain = true;
        ProcInfo* proc = nullptr;
        // Empty for the main program, whose variables are kept in `globals`.
        QHash<QString, VarInfo> locals;
        // Three marks for the banks of the frame, with varTop <= top <= max. Slots below `varTop`
        // belong to variables and hidden values, those from there to `top` are temporaries of the
        // current statement, and `max` is the highest mark reached, which becomes the frame size.
        int varTop[3] = {0, 0, 0};
        int top[3] = {0, 0, 0};
        int max[3] = {0, 0, 0};
        std::vector<Block> blocks;
        int nestedProcs = 0;  // misplaced headings whose End lines close silently
    } fn;
    // Takes the next free slot. With varTop at 3, two calls give slots 3 and 4 and raise `max` to
    // at least 5; after FreeTemps the next statement starts again at 3.
    int Temp(ZuBank bank) {
        const int slot = fn.top[bank]++;
        fn.max[bank] = std::max(fn.max[bank], fn.top[bank]);
        return slot;
    }
    // A slot that outlives the statement. Raising `varTop` to `top` also keeps temporaries taken
    // earlier in the same statement, so it is best called before expressions are generated. The
    // mark is not lowered again when a block closes.
    int Hidden(ZuBank bank) {
        const int slot = Temp(bank);
        fn.varTop[bank] = fn.top[bank];
        return slot;
    }
    // Called between statements. In the middle of one it would give away slots that still hold
    // operands.
    void FreeTemps() {
        for (int b = 0; b < 3; ++b) fn.top[b] = fn.varTop[b];
    }

    // Adds an entry for every call, even for a value that is already present. The limit covers
    // doubles and strings together.
    int ConstDouble(double v) {
        prog.doubles.push_back(v);
        if (prog.doubles.size() + prog.strings.size() > size_t(ZuCompiler::kMaxConstants)) {
            Report(curLine, 23, QString());
            throw Stop{};
        }
        return int(prog.doubles.size() - 1);
    }
    // Equal texts share one entry, found through `stringConsts`. Upper and lower case count as
    // different here, unlike in names.
    int ConstString(const QString& s) {
        auto it = stringConsts.find(s);
        if (it != stringConsts.end()) return *it;
        prog.strings.push_back(s);
        if (prog.doubles.size() + prog.strings.size() > size_t(ZuCompiler::kMaxConstants)) {
            Report(curLine, 23, QString());
            throw Stop{};
        }
        stringConsts.insert(s, int(prog.strings.size() - 1));
        return int(prog.strings.size() - 1);
    }
    QHash<QString, int> stringConsts;

    // ---- names ----
    struct Found {
        enum Kind { None, Var, Proc, Host } kind = None;
        VarInfo var;
        ProcInfo* proc = nullptr;
    };
    // Searches from the inside out: locals, globals, script procedures, then the host. A script
    // can thus reuse a host name, which hides the host's member. Locals are entered when their Dim
    // is compiled, so before that line the name still refers to an outer one.
    Found Lookup(const QString& key) {
        Found f;
        if (!fn.isMain) {
            auto it = fn.locals.find(key);
            if (it != fn.locals.end()) { f.kind = Found::Var; f.var = *it; return f; }
        }
        auto g = globals.find(key);
        if (g != globals.end() && (!fn.isMain || g->line <= curLine)) {
            f.kind = Found::Var;
            f.var = *g;
            return f;
        }
        auto p = procIndex.find(key);
        // The pointer stays valid because `procs` no longer grows once Pass1 is done, and names
        // are looked up only after that.
        if (p != procIndex.end()) { f.kind = Found::Proc; f.proc = &procs[size_t(*p)]; return f; }
        if (ctx.Has(key) || builtins.Has(key)) f.kind = Found::Host;
        return f;
    }
    // Collects the overloads of the context and of the built-ins into one list, keeping those that
    // do or do not return a value as asked. The two sources compete on equal terms, so matching
    // signatures in both lead to an ambiguity (error 24) and not to one hiding the other.
    std::vector<Cand> HostMethods(const QString& key, bool withResult) {
        std::vector<Cand> out;
        auto add = [&](const std::vector<const ZuOverload*>& list) {
            for (const ZuOverload* o : list) {
                if ((o->result != ZuType::None) != withResult) continue;
                Cand c;
                c.host = o;
                c.result = o->result;
                for (const ZuParam& p : o->params)
                    c.params.push_back(ParamInfo{QString(), p.type, p.array ? 1 : 0, p.byRef || p.array});
                out.push_back(std::move(c));
            }
        };
        add(ctx.Methods(key));
        add(builtins.Methods(key));
        return out;
    }
    // Helps to pick the error number when HostMethods comes back empty: the method may exist but
    // be of the other kind, with a result where none is wanted or the reverse.
    bool HasAnyMethod(const QString& key) { return !ctx.Methods(key).empty() || !builtins.Methods(key).empty(); }
    Cand ProcCand(ProcInfo* p) {
        Cand c;
        c.proc = p;
        c.result = p->result;
        c.params = p->params;
        for (ParamInfo& q : c.params) if (q.dims) q.byRef = true;
        return c;
    }

    // ---- expressions ----
    Opnd VarOperand(const VarInfo& v) {
        Opnd o;
        o.type = v.type;
        o.dims = v.dims;
        const ZuBank bank = ZuBankOf(v.type, v.dims > 0);
        if (v.global && !fn.isMain) {
            o.slot = Temp(bank);
            o.where = Opnd::Global;
            o.globalSlot = v.slot;
            Emit(bank == ZuBankNum ? ZuOpGetGN : bank == ZuBankStr ? ZuOpGetGS : ZuOpGetGR, o.slot, v.slot);
        } else {
            o.slot = v.slot;
            o.where = Opnd::Local;
        }
        return o;
    }
    // Uses the slot the caller would like when it belongs to the right bank, otherwise a new
    // temporary. The bank must be compared, because slot 2 of one bank has nothing to do with slot
    // 2 of another.
    int Dst(ZuBank bank, int hint, ZuBank hintBank) { return hint >= 0 && hintBank == bank ? hint : Temp(bank); }

    // Expects an operand that has been checked as numeric, since whatever is not a Double is
    // treated as an Integer. The result of a conversion is a Temp and can no longer be passed
    // ByRef.
    Opnd ToDouble(const Opnd& o) {
        if (o.type == ZuType::Double) return o;
        Opnd r;
        r.type = ZuType::Double;
        r.slot = Temp(ZuBankNum);
        Emit(ZuOpI2D, r.slot, o.slot);
        return r;
    }
    Opnd ToInteger(const Opnd& o) {
        if (o.type == ZuType::Integer) return o;
        Opnd r;
        r.type = ZuType::Integer;
        r.slot = Temp(ZuBankNum);
        Emit(ZuOpD2I, r.slot, o.slot);
        return r;
    }
    // A value converted for storing into a `to` slot: Integer and Double convert both ways.
    bool StoreInto(const Opnd& v, ZuType to, int slot) {
        if (v.type == to) {
            // When the value was generated straight into its destination through the hint, there
            // is nothing left to move.
            if (v.slot != slot) {
                const ZuBank bank = ZuBankOf(to);
                Emit(bank == ZuBankNum ? ZuOpMovN : bank == ZuBankStr ? ZuOpMovS : ZuOpMovR, slot, v.slot);
            }
            return true;
        }
        if (to == ZuType::Integer && v.type == ZuType::Double) { Emit(ZuOpD2I, slot, v.slot); return true; }
        if (to == ZuType::Double && v.type == ZuType::Integer) { Emit(ZuOpI2D, slot, v.slot); return true; }
        // Nothing has been emitted in this case. The caller turns the answer into the error number
        // that suits its statement.
        return false;
    }

    // Operator chains are walked by a loop (GenBinary), so the generator recurses only into
    // right operands, unary operands and arguments: a few levels for each nesting level the
    // parser allows. The guard keeps that bound whatever tree comes.
    int genDepth = 0;
    static constexpr int kMaxGenDepth = 16 * ZuCompiler::kMaxNesting;
    // `hint` is a wish and not a promise. Variables, the unary plus and And/Or return a different
    // slot, so callers have to look at the slot in the result, mostly by handing it to StoreInto.
    // `allowArray` is set for call arguments, where a whole array can be meant.
    Opnd Gen(Node* n, int hint = -1, ZuBank hintBank = ZuBankNum, bool allowArray = false) {
        // (A fault leaves the count raised: each statement starts it again.)
        if (genDepth >= kMaxGenDepth) Fail(5);
        ++genDepth;
        Opnd o = GenAny(n, hint, hintBank);
        --genDepth;
        if (o.dims > 0 && !allowArray) Fail(20, n->text);
        return o;
    }
    // Despite the name it serves for computed results too: it makes an operand of kind Temp for a
    // slot that is already chosen.
    Opnd Literal(ZuType t, int slot) {
        Opnd o;
        o.type = t;
        o.slot = slot;
        return o;
    }
    // A literal loaded into a slot of its bank (the hint's slot when it is of that bank).
    Opnd LoadLiteral(ZuBank bank, uint16_t op, int operand, ZuType type, int hint, ZuBank hb) {
        const int s = Dst(bank, hint, hb);
        Emit(op, s, operand);
        return Literal(type, s);
    }
    Opnd GenAny(Node* n, int hint, ZuBank hb) {
        switch (n->kind) {
        case NK::Int: return LoadLiteral(ZuBankNum, ZuOpLoadI, int32_t(n->integer), ZuType::Integer, hint, hb);
        case NK::Bool: return LoadLiteral(ZuBankNum, ZuOpLoadI, int32_t(n->integer), ZuType::Boolean, hint, hb);
        case NK::Col: return LoadLiteral(ZuBankNum, ZuOpLoadI, int32_t(n->integer), ZuType::Color, hint, hb);
        case NK::Dbl: return LoadLiteral(ZuBankNum, ZuOpLoadD, ConstDouble(n->number), ZuType::Double, hint, hb);
        case NK::Str: return LoadLiteral(ZuBankStr, ZuOpLoadS, ConstString(n->text), ZuType::String, hint, hb);
        // Nil has type Object, so it can be compared with and assigned to object variables without
        // a rule of its own.
        case NK::Nil: {
            const int s = Dst(ZuBankRef, hint, hb);
            Emit(ZuOpLoadNil, s);
            return Literal(ZuType::Object, s);
        }
        case NK::Name: return GenName(n, hint, hb);
        case NK::Call: return GenCall(n, hint, hb);
        case NK::Unary: return GenUnary(n, hint, hb);
        case NK::Binary: return GenBinary(n, hint, hb);
        }
        Fail(1);
    }

    // The generator's recursion passes through Gen, GenAny and one of the pieces below; each is
    // kept out of line and the work after a recursive call goes to a function of its own, so the
    // frames that stay on the stack while an operand is generated are small.
    [[gnu::noinline]] Opnd GenName(Node* n, int hint, ZuBank hb) {
        // A bare name can be a variable, a function called without arguments, a host field or a
        // host method without arguments. A variable that is an array is returned as it is; Gen
        // rejects it where arrays are not allowed.
        Found f = Lookup(n->key);
        switch (f.kind) {
        case Found::Var: return VarOperand(f.var);
        case Found::Proc: {
            if (!f.proc->isFunction) Fail(15, n->text);
            std::vector<Node*> none;
            return CallCands({ProcCand(f.proc)}, n, none, hint, hb);
        }
        case Found::Host: {
            // Fields are looked up before methods, so a field hides a method of the same name.
            // Reading one becomes a call of its getter.
            if (const ZuField* field = ctx.FindField(n->key)) {
                Opnd r;
                r.type = field->type;
                r.slot = Dst(ZuBankOf(field->type), hint, hb);
                HostCall(&field->get, false, {}, field->type, r.slot);
                return r;
            }
            std::vector<Cand> cands = HostMethods(n->key, true);
            // Error 15 when the method exists but returns nothing, error 11 when there is no such
            // method.
            if (cands.empty()) Fail(HasAnyMethod(n->key) ? 15 : 11, n->text);
            std::vector<Node*> none;
            return CallCands(cands, n, none, hint, hb);
        }
        case Found::None: break;
        }
        Fail(11, n->text);
    }

    // Indexing a scalar is error 16, and a wrong number of indexes is error 17. For a
    // two-dimensional array m, both m(1) and m() give 17.
    void CheckIndexCount(const VarInfo& v, size_t count, const QString& name) {
        if (v.dims == 0) Fail(16, name);
        if (int(count) != v.dims) Fail(17, name);
    }
    // Index slots of an element, converted to Integer.
    Opnd Element(const VarInfo& v, Node* n) {
        // After this check there are at most two indexes, as declarations allow no more
        // dimensions, so `i1` and `i2` are enough to hold them.
        CheckIndexCount(v, n->args.size(), n->text);
        Opnd arr = VarOperand(v);
        Opnd e;
        e.type = v.type;
        e.where = Opnd::Element;
        e.arr = arr.slot;
        for (size_t k = 0; k < n->args.size(); ++k) {
            Opnd ix = Gen(n->args[k]);
            if (!IsNumeric(ix.type)) Fail(2);
            // A Double index is converted, unlike an array bound in Dim, which must be an Integer
            // from the start.
            ix = ToInteger(ix);
            (k == 0 ? e.i1 : e.i2) = ix.slot;
        }
        return e;
    }
    // Color has no case of its own and uses the Integer form through the default. StoreElOp has to
    // group the types in the same way.
    static uint16_t LoadElOp(ZuType t) {
        switch (t) {
        case ZuType::Double: return ZuOpLdElD;
        case ZuType::Boolean: return ZuOpLdElB;
        case ZuType::String: return ZuOpLdElS;
        case ZuType::Object: return ZuOpLdElR;
        default: return ZuOpLdElI;
        }
    }
    static uint16_t StoreElOp(ZuType t) {
        switch (t) {
        case ZuType::Double: return ZuOpStElD;
        case ZuType::Boolean: return ZuOpStElB;
        case ZuType::String: return ZuOpStElS;
        case ZuType::Object: return ZuOpStElR;
        default: return ZuOpStElI;
        }
    }

    [[gnu::noinline]] Opnd GenCall(Node* n, int hint, ZuBank hb) {
        Found f = Lookup(n->key);
        switch (f.kind) {
        case Found::Var: {
            // The result keeps its kind Element together with the array and index slots. If it is
            // passed ByRef, WriteBack can store to the same element without evaluating the indexes
            // a second time.
            Opnd e = Element(f.var, n);
            e.slot = Dst(ZuBankOf(e.type), hint, hb);
            Emit(LoadElOp(e.type), e.slot, e.arr, e.i1, e.i2 < 0 ? -1 : e.i2);
            return e;
        }
        case Found::Proc:
            if (!f.proc->isFunction) Fail(15, n->text);
            return CallCands({ProcCand(f.proc)}, n, n->args, hint, hb);
        case Found::Host: {
            // A field has no parameters, so parentheses after it are reported as indexing
            // something that is not an array.
            if (ctx.FindField(n->key)) Fail(16, n->text);
            std::vector<Cand> cands = HostMethods(n->key, true);
            if (cands.empty()) Fail(HasAnyMethod(n->key) ? 15 : 16, n->text);
            return CallCands(cands, n, n->args, hint, hb);
        }
        case Found::None: break;
        }
        Fail(11, n->text);
    }

    [[gnu::noinline]] Opnd GenUnary(Node* n, int hint, ZuBank hb) {
        // The operand is generated without the hint. Had it been written to the destination early,
        // a fault or a later read could meet a half-finished value there.
        return Unary(n, Gen(n->left), hint, hb);
    }
    [[gnu::noinline]] Opnd Unary(Node* n, Opnd x, int hint, ZuBank hb) {
        if (n->op == U_Not) {
            if (x.type != ZuType::Boolean) Fail(13);
            Opnd r = Literal(ZuType::Boolean, Dst(ZuBankNum, hint, hb));
            Emit(ZuOpNot, r.slot, x.slot);
            return r;
        }
        if (!IsNumeric(x.type)) Fail(12, n->op == U_Neg ? QStringLiteral("-") : QStringLiteral("+"));
        // A plus sign costs no instruction and hands the operand on unchanged, including where it
        // came from.
        if (n->op == U_Plus) return x;
        // The negated value goes to a slot of its own or to the hint, so that -x does not alter x.
        Opnd r = Literal(x.type, Dst(ZuBankNum, hint, hb));
        Emit(x.type == ZuType::Integer ? ZuOpNegI : ZuOpNegD, r.slot, x.slot);
        return r;
    }

    // The texts follow the order of BinOp up to B_Xor and are used in error messages. Other values
    // give an empty string.
    static QString OpText(int op) {
        static const char* texts[] = {"+", "-", "*", "/", "\\", "Mod", "=", "<>", "<", "<=", ">", ">=", "And", "Or", "Xor"};
        return op <= B_Xor ? QString::fromLatin1(texts[op]) : QString();
    }

    // A chain of left-associative operators (a + b + c ...) is a left spine of the tree: its
    // leftmost operand first, then each operator from the bottom up, in a loop, so a long chain
    // costs no depth. Only the top operator writes to the hint.
    [[gnu::noinline]] Opnd GenBinary(Node* n, int hint, ZuBank hb) {
        // For a + b + c the top node is the second plus. The spine becomes [+ c, + b] with leaf a;
        // the loop runs backwards, first computing a + b into a temporary and then adding c with
        // the hint.
        std::vector<Node*> spine;
        Node* leaf = n;
        while (leaf->kind == NK::Binary) {
            spine.push_back(leaf);
            leaf = leaf->left;
        }
        Opnd acc = Gen(leaf);
        for (size_t k = spine.size(); k-- > 0;)
            acc = k == 0 ? GenOperator(spine[k], acc, hint, hb) : GenOperator(spine[k], acc, -1, ZuBankNum);
        return acc;
    }
    // One operator of a chain whose left operand is already computed.
    [[gnu::noinline]] Opnd GenOperator(Node* n, Opnd l, int hint, ZuBank hb) {
        const int op = n->op;
        if (op == B_And || op == B_Or) {
            // The right side runs only when the left does not decide. A left operand in a
            // temporary is the result's slot; a variable is copied to one.
            if (l.type != ZuType::Boolean) Fail(13);
            // This slot carries the result on both paths. For x And f(), where x is a local in
            // slot 2, the value is copied to a temporary, say 5; writing the result of f() into
            // slot 2 would change x.
            int r = l.slot;
            if (l.where != Opnd::Temp) {
                r = Temp(ZuBankNum);
                Emit(ZuOpMovN, r, l.slot);
            }
            // The position is remembered because the target is known only after the right side has
            // been generated.
            const int jump = Here();
            Emit(op == B_And ? ZuOpJmpF : ZuOpJmpT, r, 0, 0, 0);
            Opnd rr = Gen(n->right, r, ZuBankNum);
            if (rr.type != ZuType::Boolean) Fail(13);
            // The right side may ignore the hint, for instance when it is a plain variable. The
            // move belongs before the patched target, so that the short path skips it and keeps
            // the left value.
            if (rr.slot != r) Emit(ZuOpMovN, r, rr.slot);
            PatchD(jump, Here());
            return Literal(ZuType::Boolean, r);
        }
        // Integer constants on the right use the forms with an immediate operand.
        const bool rightConst = n->right->kind == NK::Int;
        if (op == B_Xor) {
            // Neither operand of Xor decides the result alone, so both sides are evaluated.
            Opnd r = Gen(n->right);
            if (l.type != ZuType::Boolean || r.type != ZuType::Boolean) Fail(13);
            Opnd o = Literal(ZuType::Boolean, Dst(ZuBankNum, hint, hb));
            Emit(ZuOpXor, o.slot, l.slot, r.slot);
            return o;
        }
        // The constant is placed in the instruction and needs neither a slot nor a load: x + 1 is
        // one instruction. A literal zero after Mod is kept out and takes the general path with
        // both operands in slots.
        if (rightConst && l.type == ZuType::Integer &&
            (op == B_Add || op == B_Sub || op == B_Mul || (op == B_Mod && n->right->integer != 0))) {
            Opnd o = Literal(ZuType::Integer, Dst(ZuBankNum, hint, hb));
            const uint16_t code = op == B_Add ? ZuOpAddIK : op == B_Sub ? ZuOpSubIK : op == B_Mul ? ZuOpMulIK : ZuOpModIK;
            Emit(code, o.slot, l.slot, int32_t(n->right->integer));
            return o;
        }
        return Combine(op, l, Gen(n->right), hint, hb);
    }
    // An arithmetic, text or comparison operator on two computed operands.
    [[gnu::noinline]] Opnd Combine(int op, Opnd l, Opnd r, int hint, ZuBank hb) {
        if (op >= B_Eq && op <= B_Ge) return Compare(op, l, r, hint, hb);
        const bool ln = IsNumeric(l.type), rn = IsNumeric(r.type);
        // Mixing a number with something else is a mismatch (error 2). Two equal non-numeric types
        // pass this point and fail later with error 12 unless the operator exists for them: True +
        // 1 gives 2, True + False gives 12.
        if (ln != rn || (!ln && l.type != r.type)) Fail(2);
        const ZuType t = l.type;
        switch (op) {
        case B_Add: case B_Sub: case B_Mul: {
            if (!ln) {
                if (t == ZuType::String && op == B_Add) {
                    Opnd o = Literal(ZuType::String, Dst(ZuBankStr, hint, hb));
                    // A temporary on the left may be given up, which suits chains of text. It must
                    // not happen when the destination is also the right operand: in s = a + b + s
                    // the last step has s as both, and moving the left text in first would
                    // overwrite s before it is read.
                    const bool moveLeft = l.where == Opnd::Temp && o.slot != r.slot && l.slot != o.slot;
                    Emit(moveLeft ? ZuOpAppendS : ZuOpAddS, o.slot, l.slot, r.slot);
                    return o;
                }
                Fail(12, OpText(op));
            }
            // Two Integers stay Integer. As soon as one side is a Double, both are converted and
            // the result is a Double.
            if (l.type == ZuType::Integer && r.type == ZuType::Integer) {
                Opnd o = Literal(ZuType::Integer, Dst(ZuBankNum, hint, hb));
                Emit(op == B_Add ? ZuOpAddI : op == B_Sub ? ZuOpSubI : ZuOpMulI, o.slot, l.slot, r.slot);
                return o;
            }
            l = ToDouble(l);
            r = ToDouble(r);
            Opnd o = Literal(ZuType::Double, Dst(ZuBankNum, hint, hb));
            Emit(op == B_Add ? ZuOpAddD : op == B_Sub ? ZuOpSubD : ZuOpMulD, o.slot, l.slot, r.slot);
            return o;
        }
        // The slash works on Doubles even for two Integers, so 7 / 2 has type Double and value
        // 3.5. Integer division is the separate case below.
        case B_Div: {
            if (!ln) Fail(12, OpText(op));
            l = ToDouble(l);
            r = ToDouble(r);
            Opnd o = Literal(ZuType::Double, Dst(ZuBankNum, hint, hb));
            Emit(ZuOpDivD, o.slot, l.slot, r.slot);
            return o;
        }
        // Both operators work on Integers. Double operands are converted before the operation, not
        // the result after it.
        case B_IDiv: case B_Mod: {
            if (!ln) Fail(12, OpText(op));
            l = ToInteger(l);
            r = ToInteger(r);
            Opnd o = Literal(ZuType::Integer, Dst(ZuBankNum, hint, hb));
            Emit(op == B_IDiv ? ZuOpIDiv : ZuOpModI, o.slot, l.slot, r.slot);
            return o;
        }
        default: break;
        }
        Fail(1);
    }
    // Checks the types itself because CondJumpFalse calls it directly, without passing through
    // Combine.
    Opnd Compare(int op, Opnd l, Opnd r, int hint, ZuBank hb) {
        const bool ln = IsNumeric(l.type), rn = IsNumeric(r.type);
        if (ln != rn || (!ln && l.type != r.type)) Fail(2);
        const ZuType t = l.type;
        Opnd o = Literal(ZuType::Boolean, Dst(ZuBankNum, hint, hb));
        const int k = op - B_Eq;  // 0 Eq, 1 Ne, 2 Lt, 3 Le, 4 Gt, 5 Ge
        if (ln) {
            if (l.type == ZuType::Integer && r.type == ZuType::Integer) {
                // Relies on the opcodes of a family being numbered in the same order as the
                // operators. For > the offset is 4, which selects the fifth opcode counted from
                // the equality one.
                Emit(uint16_t(ZuOpEqI + k), o.slot, l.slot, r.slot);
            } else {
                l = ToDouble(l);
                r = ToDouble(r);
                Emit(uint16_t(ZuOpEqD + k), o.slot, l.slot, r.slot);
            }
            return o;
        }
        if (t == ZuType::String) {
            Emit(uint16_t(ZuOpEqS + k), o.slot, l.slot, r.slot);
            return o;
        }
        // Booleans, colours and objects can be tested for equality but have no order, so the other
        // four operators fail with error 12.
        if (k > 1) Fail(12, OpText(op));
        // Objects are compared in the reference bank. Booleans and colours use the Integer
        // comparison, since they share its slots.
        if (t == ZuType::Object) Emit(k == 0 ? ZuOpEqR : ZuOpNeR, o.slot, l.slot, r.slot);
        else Emit(k == 0 ? ZuOpEqI : ZuOpNeI, o.slot, l.slot, r.slot);
        return o;
    }

    // ---- calls ----
    struct Arg {
        // Kept beside the value so that an error can name the argument as it was written.
        Node* node;
        Opnd value;
    };
    // The cost of passing an argument: 0 for the same type, 1 for Integer to Double, 2 for Double
    // to Integer, -1 when it is impossible. ByRef parameters accept no conversion, because the new
    // value has to go back into the caller's variable with its own type. Arrays must agree in type
    // and number of dimensions.
    static int ArgScore(const Opnd& a, const ParamInfo& p) {
        if (p.dims > 0) return a.dims == p.dims && a.type == p.type ? 0 : -1;
        if (a.dims > 0) return -1;
        if (a.type == p.type) return 0;
        if (p.byRef) return -1;
        if (a.type == ZuType::Integer && p.type == ZuType::Double) return 1;
        if (a.type == ZuType::Double && p.type == ZuType::Integer) return 2;
        return -1;
    }
    // Finds the overload with the lowest total cost. The list must not be empty, and the returned
    // reference points into it, so the caller has to keep it alive while using the result.
    const Cand& Resolve(const std::vector<Cand>& cands, const std::vector<Arg>& args, const QString& name) {
        size_t lo = SIZE_MAX, hi = 0;
        for (const Cand& c : cands) {
            lo = std::min(lo, c.params.size());
            hi = std::max(hi, c.params.size());
        }
        // Fewer arguments than the shortest overload takes is error 7, more than the longest is
        // error 6. A count that falls in a gap, such as two arguments for overloads with one and
        // three parameters, is error 8 further down.
        if (args.size() < lo) Fail(7, name);
        if (args.size() > hi) Fail(6, name);
        const Cand* best = nullptr;
        int bestScore = 0;
        bool tie = false;
        bool countFits = false;
        for (const Cand& c : cands) {
            if (c.params.size() != args.size()) continue;
            countFits = true;
            int score = 0;
            for (size_t k = 0; k < args.size() && score >= 0; ++k) {
                const int s = ArgScore(args[k].value, c.params[k]);
                score = s < 0 ? -1 : score + s;
            }
            if (score < 0) continue;
            // A cheaper candidate also clears a tie between dearer ones. For overloads (Integer,
            // Double) and (Double, Integer) called with two Integers, both cost 1, the tie
            // remains, and the call fails with error 24.
            if (!best || score < bestScore) {
                best = &c;
                bestScore = score;
                tie = false;
            } else if (score == bestScore) {
                tie = true;
            }
        }
        if (!countFits) Fail(8, name);
        if (!best) Fail(9, name);
        if (tie) Fail(24, name);
        return *best;
    }
    // Arguments are generated from left to right before an overload is chosen, because the choice
    // depends on their types. Whole arrays are let through here and are checked by the caller.
    std::vector<Arg> GenArgs(const std::vector<Node*>& nodes) {
        std::vector<Arg> args;
        for (Node* a : nodes) args.push_back(Arg{a, Gen(a, -1, ZuBankNum, true)});
        return args;
    }
    // Stores a ByRef argument's new value back where it came from (a global or an element).
    void WriteBack(const Opnd& a) {
        // Locals need no store, since the call already puts the new value into the variable's
        // slot. Globals and elements were passed through a temporary, and that temporary is now
        // written to its origin.
        const ZuBank bank = ZuBankOf(a.type, a.dims > 0);
        if (a.where == Opnd::Global)
            Emit(bank == ZuBankNum ? ZuOpSetGN : bank == ZuBankStr ? ZuOpSetGS : ZuOpSetGR, a.globalSlot, a.slot);
        else if (a.where == Opnd::Element)
            Emit(StoreElOp(a.type), a.arr, a.i1, a.i2 < 0 ? -1 : a.i2, a.slot);
    }
    Opnd CallCands(const std::vector<Cand>& cands, Node* n, const std::vector<Node*>& argNodes, int hint, ZuBank hb) {
        return CallWith(cands, n, GenArgs(argNodes), hint, hb);
    }
    [[gnu::noinline]] Opnd CallWith(const std::vector<Cand>& cands, Node* n, std::vector<Arg> args, int hint, ZuBank hb) {
        // Without this check an array given where no overload takes one would be reported as a
        // wrong argument type (error 9). Error 20 with the argument's name says more precisely
        // what happened.
        for (size_t k = 0; k < args.size(); ++k) {
            if (args[k].value.dims == 0) continue;
            bool takesArray = false;
            for (const Cand& c : cands) takesArray |= k < c.params.size() && c.params[k].dims > 0;
            if (!takesArray) Fail(20, args[k].node->text);
        }
        const Cand& c = Resolve(cands, args, n->text);
        std::vector<Opnd> passed;
        for (size_t k = 0; k < args.size(); ++k) {
            const ParamInfo& p = c.params[k];
            Opnd a = args[k].value;
            // An expression has no place to write a new value to. Arrays are exempt, because the
            // reference itself is handed over.
            if (p.byRef && p.dims == 0 && a.where == Opnd::Temp) Fail(21, n->text);
            // Resolve has let through only equal types or a pair of Integer and Double, so when
            // the types differ the parameter's type alone tells the direction.
            if (!p.byRef && a.type != p.type) a = p.type == ZuType::Double ? ToDouble(a) : ToInteger(a);
            passed.push_back(a);
        }
        Opnd r;
        r.type = c.result;
        // The result may go straight to the variable being assigned. Without a result the slot
        // stays -1.
        if (c.result != ZuType::None) r.slot = Dst(ZuBankOf(c.result), hint, hb);
        if (c.host) {
            std::vector<ZuHostArg> hostArgs;
            for (size_t k = 0; k < passed.size(); ++k)
                hostArgs.push_back(ZuHostArg{ZuBankOf(passed[k].type, passed[k].dims > 0), passed[k].type,
                                             passed[k].slot, c.params[k].byRef && c.params[k].dims == 0});
            const std::vector<const ZuOverload*> own = builtins.Methods(n->key);
            // The candidates of both host classes were mixed for the overload choice, so the
            // origin is found again by comparing addresses.
            const bool isBuiltin = std::find(own.begin(), own.end(), c.host) != own.end();
            HostCall(c.host, isBuiltin, std::move(hostArgs), c.result, r.slot);
        } else {
            ZuCallSite site;
            site.proc = c.proc->index;
            // Counts the parameters for the banks separately, exactly as CompileProc hands out
            // their slots. For (a As Integer, s As String, b As Double) they go to number slot 0,
            // string slot 0 and number slot 1. Changing one side requires changing the other.
            int next[3] = {0, 0, 0};
            for (size_t k = 0; k < passed.size(); ++k) {
                const ZuBank bank = ZuBankOf(passed[k].type, passed[k].dims > 0);
                const int to = next[bank]++;
                site.in.push_back(ZuMove{bank, passed[k].slot, to});
                // A ByRef parameter is copied in like the others and copied back after the call,
                // so the callee works on its own slot in the meantime.
                if (c.params[k].byRef) site.out.push_back(ZuMove{bank, to, passed[k].slot});
            }
            site.resultTo = r.slot;
            prog.calls.push_back(std::move(site));
            // Moves do not fit into an instruction, so the operand is an index into the table of
            // call sites.
            Emit(ZuOpCall, int(prog.calls.size() - 1));
        }
        for (size_t k = 0; k < passed.size(); ++k)
            if (c.params[k].byRef) WriteBack(passed[k]);
        return r;
    }
    // The program stores the address of the overload, so the host class it comes from must outlive
    // the compiled program.
    void HostCall(const ZuOverload* o, bool isBuiltin, std::vector<ZuHostArg> args, ZuType result, int resultTo) {
        ZuHostSite site;
        site.overload = o;
        site.builtin = isBuiltin;
        site.result = result;
        site.resultTo = resultTo;
        // The size has to be read before `args` is moved from. The maximum tells how many
        // arguments the largest host call in the program has.
        prog.maxHostArgs = std::max(prog.maxHostArgs, int(args.size()));
        site.args = std::move(args);
        prog.hosts.push_back(std::move(site));
        Emit(ZuOpHost, int(prog.hosts.size() - 1));
    }

    // ---- statements ----
    void Statement(const ZuLine& line);
    void DimStatement(bool pass1);
    void ProcHeading(ProcInfo& p);
    void NameStatement();
    void Assign(Node* target, Node* value);
    void CallStatement(Node* callee, const std::vector<Node*>& args);
    void ForStatement();
    void NextStatement();
    void CaseStatement();
    void ExitStatement();
    void ReturnStatement();
    void EndStatement();
    void OpenBlock(Block b) {
        // The block is pushed before the limit is tested and before its header is parsed. A faulty
        // opener still has an entry this way, and its closing line is not reported as a second
        // error.
        fn.blocks.push_back(std::move(b));
        if (int(fn.blocks.size()) > ZuCompiler::kMaxNesting) Fail(5);
    }
    void CondJumpFalse(Node* cond, Block& b);
    void CompileBody(int from, int to);
    void CloseOpenBlocks();
    void Pass1();
    void CompileProc(ProcInfo& p);

    const ZuHostClass& ctx;
    const ZuHostClass& builtins;
    ZuProgram& prog;
    std::vector<ZuCompileError>& errs;
    std::map<int, ZuCompileError> errorLines;
    // The tokens that `toks` points into. The list is filled once and must not change while
    // statements are compiled.
    std::vector<ZuLine> lines;
    std::vector<ProcInfo> procs;
    // Maps a case-folded name to the position in `procs`, which is one less than the procedure's
    // index in the program.
    QHash<QString, int> procIndex;
    QHash<QString, VarInfo> globals;
    // Counts the global slots by bank during Pass1. The main program's frame later starts with
    // these numbers.
    int globalTop[3] = {0, 0, 0};
    std::vector<char> inProc;  // per line: inside a procedure's text (heading to end)
    friend struct CompilerAccess;
};

void Compiler::CondJumpFalse(Node* cond, Block& b) {
    // Integer comparisons jump directly; anything else computes a Boolean first.
    Opnd c;
    // The condition is a comparison at its top, so its two sides are generated here and the
    // comparison may be merged with the jump.
    if (cond->kind == NK::Binary && cond->op >= B_Eq && cond->op <= B_Ge) {
        Opnd l = Gen(cond->left);
        Opnd r = Gen(cond->right);
        if (l.type == ZuType::Integer && r.type == ZuType::Integer) {
            // The jump is taken when the condition fails, so = becomes jump-if-not-equal and <
            // becomes jump-if-greater-or-equal. This holds for Integers. With a NaN, not (a < b)
            // is not the same as a >= b, so Doubles compute the Boolean first.
            static const uint16_t inverse[] = {ZuOpJNeI, ZuOpJEqI, ZuOpJGeI, ZuOpJGtI, ZuOpJLeI, ZuOpJLtI};
            b.next = Here();
            Emit(inverse[cond->op - B_Eq], l.slot, r.slot, 0, 0);
            return;
        }
        c = Compare(cond->op, l, r, -1, ZuBankNum);
    } else {
        c = Gen(cond);
    }
    if (c.type != ZuType::Boolean) Fail(13);
    // The false jump is emitted without a target. The next clause or the end of the block fills it
    // in through PatchJump.
    b.next = Here();
    Emit(ZuOpJmpF, c.slot, 0, 0, 0);
}

// Compiles one line. The order of the checks decides which error a line shows: unsupported words
// come before the lexer's own error, then the rule for Select, and after that the statements by
// their first word. What remains is an assignment or a call.
void Compiler::Statement(const ZuLine& line) {
    // Expression trees live for one statement.
    nodes.clear();
    toks = &line.tokens;
    pos = 0;
    depth = 0;
    genDepth = 0;
    // A blank line, or one on which the lexer failed before its first token.
    if (line.tokens.empty()) {
        if (line.lexError) Fail(line.lexError, line.lexToken);
        return;
    }
    const ZuToken& first = line.tokens[0];
    const QString& k = first.key;
    if (first.kind == ZuTok::Name) {
        if (Error4Words().contains(k)) Fail(4, first.text);
        if (Error30Words().contains(k)) Fail(30, first.text);
        // Catches closing lines such as End Class, so they get the same error 4 as the line that
        // opened them.
        if (k == QLatin1String("end") && line.tokens.size() > 1 && Error4Words().contains(line.tokens[1].key))
            Fail(4, line.tokens[1].text);
        if (k == QLatin1String("for") && line.tokens.size() > 1 && line.tokens[1].key == QLatin1String("each")) {
            OpenBlock(Block{Block::For, curLine});  // so its Next matches
            Fail(4, line.tokens[1].text);
        }
    }
    if (line.lexError) Fail(line.lexError, line.lexToken);
    // Inside a Select, only a Case may come before the first Case.
    if (!fn.blocks.empty() && fn.blocks.back().kind == Block::Select && !fn.blocks.back().sawCase &&
        !(first.kind == ZuTok::Name && (k == QLatin1String("case") || k == QLatin1String("end"))))
        Fail(1, first.text);
    if (first.kind != ZuTok::Name) Fail(1, first.text);
    CheckSelf(first);
    if (k == QLatin1String("dim")) return DimStatement(false);
    if (k == QLatin1String("if")) {
        ++pos;
        // The block starts out as broken, and that is cleared after the whole header has been
        // generated. If the condition fails, later clauses and the closing line still find their
        // block and pass quietly.
        OpenBlock(Block{Block::If, curLine});
        Node* cond = ParseExpr();
        ExpectWord("then");
        ExpectEnd();
        CondJumpFalse(cond, fn.blocks.back());
        fn.blocks.back().broken = false;
        return;
    }
    if (k == QLatin1String("elseif") || k == QLatin1String("else")) {
        // The clause must belong to the innermost block, and nothing but End If may follow an
        // Else.
        if (fn.blocks.empty() || fn.blocks.back().kind != Block::If || fn.blocks.back().sawElse) Fail(1, first.text);
        Block& b = fn.blocks.back();
        if (b.broken) return;
        ++pos;
        Node* cond = nullptr;
        if (k == QLatin1String("elseif")) {
            cond = ParseExpr();
            ExpectWord("then");
        }
        ExpectEnd();
        // The branch before this clause ends with a jump to End If. It has to be emitted before
        // the false jump is patched, so that a false condition lands behind it. With the false
        // jump at 10 and the branch at 11 and 12, the exit jump is 13 and instruction 10 is sent
        // to 14.
        b.exits.push_back(Here());
        Emit(ZuOpJmp, 0);
        // There may be no false jump to patch when the condition of an earlier ElseIf failed to
        // compile.
        if (b.next >= 0) PatchJump(b.next, Here());
        b.next = -1;
        if (cond) CondJumpFalse(cond, b);
        else b.sawElse = true;
        return;
    }
    if (k == QLatin1String("select")) {
        ++pos;
        OpenBlock(Block{Block::Select, curLine});
        ExpectWord("case");
        Node* e = ParseExpr();
        ExpectEnd();
        Opnd v = Gen(e);
        if (v.type != ZuType::Integer && v.type != ZuType::Double && v.type != ZuType::String) Fail(3);
        // The selector is evaluated once and kept for every Case.
        const ZuBank bank = ZuBankOf(v.type);
        // A hidden slot, because the temporaries are released after this line while the Case lines
        // below still need the value.
        Opnd sel = Literal(v.type, Hidden(bank));
        StoreInto(v, v.type, sel.slot);
        fn.blocks.back().selector = sel;
        fn.blocks.back().broken = false;
        return;
    }
    if (k == QLatin1String("case")) return CaseStatement();
    if (k == QLatin1String("for")) return ForStatement();
    if (k == QLatin1String("next")) return NextStatement();
    if (k == QLatin1String("while")) {
        ++pos;
        OpenBlock(Block{Block::While, curLine});
        // Taken before the condition is generated, so the jump back at Wend evaluates the
        // condition again in every round.
        fn.blocks.back().top = Here();
        Node* cond = ParseExpr();
        ExpectEnd();
        CondJumpFalse(cond, fn.blocks.back());
        fn.blocks.back().broken = false;
        return;
    }
    if (k == QLatin1String("wend")) {
        ++pos;
        ExpectEnd();
        if (fn.blocks.empty() || fn.blocks.back().kind != Block::While) Fail(1, first.text);
        // The block is removed even if it was broken, which keeps the pairing of the lines that
        // follow intact.
        Block b = std::move(fn.blocks.back());
        fn.blocks.pop_back();
        if (b.broken) return;
        Emit(ZuOpJmpBack, b.top);
        // After the backward jump, so a false condition and an Exit While both continue behind the
        // loop.
        PatchJump(b.next, Here());
        for (int e : b.exits) PatchJump(e, Here());
        return;
    }
    if (k == QLatin1String("exit")) return ExitStatement();
    if (k == QLatin1String("return")) return ReturnStatement();
    if (k == QLatin1String("end")) return EndStatement();
    if (k == QLatin1String("sub") || k == QLatin1String("function")) {
        // A heading inside another body is an error, but its End Sub line still follows. The count
        // lets EndStatement accept that line without a second message.
        ++fn.nestedProcs;
        Fail(1, first.text);
    }
    if (ReservedWords().contains(k)) Fail(1, first.text);
    NameStatement();
}

void Compiler::EndStatement() {
    const ZuToken& first = (*toks)[0];
    ++pos;
    const ZuToken* what = Peek();
    if (!what) Fail(1, first.text);
    ++pos;
    ExpectEnd();
    if (what->key == QLatin1String("sub") || what->key == QLatin1String("function")) {
        if (fn.nestedProcs > 0) {
            --fn.nestedProcs;
            return;
        }
        Fail(1, what->text);
    }
    Block::Kind kind;
    if (what->key == QLatin1String("if")) kind = Block::If;
    else if (what->key == QLatin1String("select")) kind = Block::Select;
    else Fail(1, what->text);
    // The closing word must match the innermost block. Blocks further out are not searched, so
    // crossed blocks are reported.
    if (fn.blocks.empty() || fn.blocks.back().kind != kind) Fail(1, what->text);
    Block b = std::move(fn.blocks.back());
    fn.blocks.pop_back();
    if (b.broken) return;
    // For an If without Else this is the false jump of the last condition; for a Select without
    // Case Else it is the jump taken when no Case matched. After an Else nothing is pending.
    if (b.next >= 0) PatchJump(b.next, Here());
    for (int e : b.exits) PatchJump(e, Here());
}

// Ends the body of the previous Case, then emits the tests for this one. Tests and bodies
// alternate in the code, and a value that matches nothing hops from one group of tests to the
// next.
void Compiler::CaseStatement() {
    ++pos;
    if (fn.blocks.empty() || fn.blocks.back().kind != Block::Select || fn.blocks.back().sawElse)
        Fail(1, (*toks)[0].text);
    Block& b = fn.blocks.back();
    if (b.broken) {
        // The mark is set even in a broken Select. Otherwise the statements of the body would
        // count as standing before the first Case and be reported as well.
        b.sawCase = true;
        return;
    }
    // Keeps the previous body from running into the tests of this Case. The first Case has no body
    // before it and needs no jump.
    if (b.sawCase) {
        b.exits.push_back(Here());
        Emit(ZuOpJmp, 0);
    }
    if (b.next >= 0) PatchJump(b.next, Here());
    b.next = -1;
    b.sawCase = true;
    if (IsWord(Peek(), "else")) {
        ++pos;
        ExpectEnd();
        b.sawElse = true;
        return;
    }
    // Each item jumps to the body when it matches; after the last, on to the next Case.
    std::vector<int> toBody;
    const Opnd sel = b.selector;
    // Emits one comparison of the selector with an item and returns the slot of the Boolean. If
    // either side is a Double both are compared as Doubles; the selector is converted into a
    // temporary and keeps its own type for the next item.
    auto compare = [&](int op, Node* e) {
        Opnd v = Gen(e);
        const bool sn = IsNumeric(sel.type), vn = IsNumeric(v.type);
        if (sn != vn || (!sn && v.type != sel.type)) Fail(2);
        const int k = op - B_Eq;
        const int out = Temp(ZuBankNum);
        if (sel.type == ZuType::String) {
            Emit(uint16_t(ZuOpEqS + k), out, sel.slot, v.slot);
        } else if (sel.type == ZuType::Integer && v.type == ZuType::Integer) {
            Emit(uint16_t(ZuOpEqI + k), out, sel.slot, v.slot);
        } else {
            Opnd l = ToDouble(sel);
            Opnd r = ToDouble(v);
            Emit(uint16_t(ZuOpEqD + k), out, l.slot, r.slot);
        }
        return out;
    };
    for (;;) {
        // Is is a reserved word, so it cannot be the start of an ordinary expression here, and the
        // comparison form is recognised by this one token.
        if (IsWord(Peek(), "is")) {
            ++pos;
            const ZuToken* t = Peek();
            int op = -1;
            if (t && t->kind == ZuTok::Op) {
                switch (t->op) {
                case ZuOp_Eq: op = B_Eq; break;
                case ZuOp_Ne: op = B_Ne; break;
                case ZuOp_Lt: op = B_Lt; break;
                case ZuOp_Le: op = B_Le; break;
                case ZuOp_Gt: op = B_Gt; break;
                case ZuOp_Ge: op = B_Ge; break;
                default: break;
                }
            }
            if (op < 0) Fail(1, t ? t->text : QString());
            ++pos;
            Node* e = ParseExpr();
            const int r = compare(op, e);
            toBody.push_back(Here());
            Emit(ZuOpJmpT, r, 0, 0, 0);
        } else {
            Node* a = ParseExpr();
            if (IsWord(Peek(), "to")) {
                ++pos;
                Node* z = ParseExpr();
                // A range needs two tests. For Case 1 To 3, 7 and the value 5, the first test
                // passes, 5 <= 3 fails, the comparison with 7 fails, and control reaches the jump
                // to the next Case. With the value 0 the first test already skips the second one.
                const int lo = compare(B_Ge, a);
                const int skip = Here();
                Emit(ZuOpJmpF, lo, 0, 0, 0);
                const int hi = compare(B_Le, z);
                toBody.push_back(Here());
                Emit(ZuOpJmpT, hi, 0, 0, 0);
                // A value below the range goes on with the next item of the same Case, not with
                // the next Case.
                PatchD(skip, Here());
            } else {
                const int r = compare(B_Eq, a);
                toBody.push_back(Here());
                Emit(ZuOpJmpT, r, 0, 0, 0);
            }
        }
        if (IsOp(Peek(), ZuOp_Comma)) { ++pos; continue; }
        ExpectEnd();
        break;
    }
    // Reached when no item matched. The matching jumps are patched to the instruction after this
    // one, where the body begins.
    b.next = Here();
    Emit(ZuOpJmp, 0);
    for (int j : toBody) PatchD(j, Here());
}

void Compiler::ForStatement() {
    ++pos;
    OpenBlock(Block{Block::For, curLine});
    const ZuToken* vt = Peek();
    if (!vt || vt->kind != ZuTok::Name) Fail(1, vt ? vt->text : QString());
    const QString name = TakeName();
    ExpectOp(ZuOp_Eq);
    Node* from = ParseExpr();
    ExpectWord("to");
    Node* to = ParseExpr();
    Node* step = nullptr;
    if (IsWord(Peek(), "step")) {
        ++pos;
        step = ParseExpr();
    }
    ExpectEnd();
    // Names are looked up in folded form, while the spelling from the source is kept for messages.
    Found f = Lookup(name.toCaseFolded());
    if (f.kind == Found::None) Fail(11, name);
    if (f.kind != Found::Var || f.var.dims > 0 || !IsNumeric(f.var.type)) Fail(2, name);
    const VarInfo v = f.var;
    const bool global = v.global && !fn.isMain;
    Block& fb = fn.blocks.back();
    fb.forVar = v;
    // Taken before the expressions are generated. Hidden keeps everything allocated so far, so in
    // this order the temporaries of the header can be reused by the next line.
    fb.limit = Hidden(ZuBankNum);
    fb.step = Hidden(ZuBankNum);
    // The start value is computed first but stored last, after the limit and the step. With i at
    // 2, For i = 1 To i + 3 therefore uses the old i and runs up to 5.
    Opnd a = Gen(from);
    if (!IsNumeric(a.type)) Fail(2);
    Opnd l = Gen(to);
    if (!IsNumeric(l.type)) Fail(2);
    // The limit and the step take the type of the loop variable, so the loop instructions work on
    // a single type.
    StoreInto(l, v.type, fb.limit);
    if (step) {
        Opnd s = Gen(step);
        if (!IsNumeric(s.type)) Fail(2);
        StoreInto(s, v.type, fb.step);
    } else if (v.type == ZuType::Integer) {
        Emit(ZuOpLoadI, fb.step, 1);
    } else {
        Emit(ZuOpLoadD, fb.step, ConstDouble(1.0));
    }
    if (global) {
        // A procedure cannot write a global slot directly, so the start value is converted in a
        // temporary and then stored.
        const int tmp = Temp(ZuBankNum);
        StoreInto(a, v.type, tmp);
        Emit(ZuOpSetGN, v.slot, tmp);
    } else {
        StoreInto(a, v.type, v.slot);
    }
    // The exit address of this instruction is still zero and is filled in by Next. The variants
    // with a G address the loop variable in the global frame.
    fb.prep = Here();
    const bool isInt = v.type == ZuType::Integer;
    Emit(global ? (isInt ? ZuOpForPrepIG : ZuOpForPrepDG) : (isInt ? ZuOpForPrepI : ZuOpForPrepD), v.slot, fb.limit,
         fb.step, 0);
    // The loop instruction at Next jumps here and not to the preparation, which must run once.
    fb.top = Here();
    fb.broken = false;
}

void Compiler::NextStatement() {
    ++pos;
    QString name;
    if (!AtEnd()) name = TakeName();
    ExpectEnd();
    if (fn.blocks.empty() || fn.blocks.back().kind != Block::For) Fail(1, (*toks)[0].text);
    Block& fb = fn.blocks.back();
    if (fb.broken) {
        fn.blocks.pop_back();
        return;
    }
    // The block is already off the stack when the name is checked. A wrong name after Next is
    // reported on this line only, and the For is not reported again as unclosed.
    Block b = std::move(fn.blocks.back());
    fn.blocks.pop_back();
    if (!name.isEmpty() && name.toCaseFolded() != b.forVar.name.toCaseFolded()) Fail(1, name);
    const bool global = b.forVar.global && !fn.isMain;
    const bool isInt = b.forVar.type == ZuType::Integer;
    Emit(global ? (isInt ? ZuOpForLoopIG : ZuOpForLoopDG) : (isInt ? ZuOpForLoopI : ZuOpForLoopD), b.forVar.slot,
         b.limit, b.step, b.top);
    // When the loop is not entered, the preparing instruction continues here, behind the loop
    // instruction. Exit For leads to the same place.
    PatchD(b.prep, Here());
    for (int e : b.exits) PatchJump(e, Here());
}

void Compiler::ExitStatement() {
    ++pos;
    const ZuToken* what = Peek();
    if (!what) Fail(1, (*toks)[0].text);
    ++pos;
    ExpectEnd();
    const QString& k = what->key;
    if (k == QLatin1String("sub") || k == QLatin1String("function")) {
        const bool wantFunction = k == QLatin1String("function");
        // The word must agree with the procedure: Exit Sub inside a Function is an error, and so
        // are both forms in the main program.
        if (fn.isMain || fn.proc->isFunction != wantFunction) Fail(1, what->text);
        Emit(ZuOpRet);
        return;
    }
    Block::Kind kind;
    if (k == QLatin1String("for")) kind = Block::For;
    else if (k == QLatin1String("while")) kind = Block::While;
    else Fail(1, what->text);
    // Finds the innermost loop of the named kind and passes over other blocks. Exit While within a
    // For inside a While leaves both loops. No cleanup is needed on the way, because hidden slots
    // are just part of the frame.
    for (auto it = fn.blocks.rbegin(); it != fn.blocks.rend(); ++it) {
        if (it->kind == kind) {
            it->exits.push_back(Here());
            Emit(ZuOpJmp, 0);
            return;
        }
    }
    Fail(1, what->text);
}

void Compiler::ReturnStatement() {
    ++pos;
    if (AtEnd()) {
        if (!fn.isMain && fn.proc->isFunction) Fail(1, (*toks)[0].text);
        // In the main program a bare Return ends the script, as there is no caller to go back to.
        Emit(fn.isMain ? ZuOpEnd : ZuOpRet);
        return;
    }
    if (fn.isMain || !fn.proc->isFunction) Fail(34, (*toks)[0].text);
    Node* e = ParseExpr();
    ExpectEnd();
    const ZuType t = fn.proc->result;
    const int slot = fn.proc->index >= 0 ? prog.procs[size_t(fn.proc->index)].resultSlot : 0;
    // The value is generated into the result slot where possible. CompileProc has reserved that
    // slot before the body is compiled.
    Opnd v = Gen(e, slot, ZuBankOf(t));
    if (!StoreInto(v, t, slot)) Fail(10);
    Emit(ZuOpRet);
}

// Does two jobs at two times. In Pass1 it declares the globals and emits nothing; when the main
// program is compiled it leaves the declarations alone and creates the arrays. In a procedure one
// call does both, since locals are not collected beforehand.
void Compiler::DimStatement(bool pass1) {
    ++pos;
    struct Decl {
        QString name;
        std::vector<Node*> bounds;
        bool emptyParens = false;
    };
    std::vector<Decl> decls;
    for (;;) {
        Decl d;
        d.name = TakeName();
        if (IsOp(Peek(), ZuOp_LParen)) {
            ++pos;
            if (IsOp(Peek(), ZuOp_RParen)) {
                d.emptyParens = true;
                ++pos;
            } else {
                for (;;) {
                    d.bounds.push_back(ParseExpr());
                    if (IsOp(Peek(), ZuOp_Comma)) { ++pos; continue; }
                    ExpectOp(ZuOp_RParen);
                    break;
                }
            }
        }
        decls.push_back(std::move(d));
        if (IsOp(Peek(), ZuOp_Comma)) { ++pos; continue; }
        break;
    }
    ExpectWord("as");
    const ZuType type = TakeType();
    // A start value after the type is not supported, and this gives it error 4 instead of a
    // general syntax error.
    if (IsOp(Peek(), ZuOp_Eq)) Fail(4, QStringLiteral("="));
    ExpectEnd();
    for (const Decl& d : decls) {
        // The whole list is checked before a name is declared, so a line with a bad dimension adds
        // none of its variables.
        if (d.bounds.size() > 2) Fail(18, d.name);
        if (d.emptyParens) Fail(17, d.name);
    }
    const bool isGlobal = fn.isMain;
    if (pass1 || !isGlobal) {
        for (const Decl& d : decls) {
            const QString key = d.name.toCaseFolded();
            VarInfo v;
            v.name = d.name;
            v.type = type;
            v.dims = int(d.bounds.size());
            v.line = curLine;
            v.global = isGlobal;
            const ZuBank bank = ZuBankOf(type, v.dims > 0);
            if (isGlobal) {
                // Checks the procedures seen so far. Headings further down are checked against the
                // globals in Pass1, so a clash is found in either order. Names that stand before
                // the duplicate in the same Dim stay declared.
                if (globals.contains(key) || procIndex.contains(key)) Fail(22, d.name);
                v.slot = globalTop[bank]++;
                globals.insert(key, v);
            } else {
                // Compared with the procedure's own names alone. A local may share its name with a
                // global or a procedure, and Lookup then finds the local first.
                if (fn.locals.contains(key)) Fail(22, d.name);
                v.slot = fn.varTop[bank]++;
                // The new variable takes the place where the temporaries began, so the other two
                // marks have to move with it. The bounds are generated afterwards and cannot land
                // in its slot.
                fn.top[bank] = std::max(fn.top[bank], fn.varTop[bank]);
                fn.max[bank] = std::max(fn.max[bank], fn.top[bank]);
                fn.locals.insert(key, v);
            }
        }
        if (pass1) return;
    }
    // An array Dim makes a fresh array each time it runs.
    for (const Decl& d : decls) {
        // A scalar needs no instruction. A Dim inside a loop therefore does not reset a scalar,
        // while it does replace an array.
        if (d.bounds.empty()) continue;
        const VarInfo& v = isGlobal ? globals[d.name.toCaseFolded()] : fn.locals[d.name.toCaseFolded()];
        int b[2] = {-1, -1};
        for (size_t k = 0; k < d.bounds.size(); ++k) {
            Opnd o = Gen(d.bounds[k]);
            // No conversion is made for bounds: Dim a(2.0) As Integer fails with error 14.
            if (o.type != ZuType::Integer) Fail(14, d.name);
            b[k] = o.slot;
        }
        // The second bound is -1 for one dimension, and the last operand tells the element type.
        Emit(ZuOpDim, v.slot, b[0], b[1], int(v.type));
    }
}

// Decides between assignment and call. The hard case is a name followed by a parenthesis, because
// Foo(a), a(i) = 1 and Foo (1 + 2) * 3, x all begin alike. What follows the matching parenthesis
// settles it.
void Compiler::NameStatement() {
    Node* callee = NewNode(NK::Name);
    callee->text = (*toks)[0].text;
    callee->key = (*toks)[0].key;
    pos = 1;
    if (IsOp(Peek(), ZuOp_LParen)) {
        // Find the balanced list after the name.
        int level = 0;
        size_t close = pos;
        for (; close < toks->size(); ++close) {
            const ZuToken& t = (*toks)[close];
            if (t.kind != ZuTok::Op) continue;
            if (t.op == ZuOp_LParen) ++level;
            else if (t.op == ZuOp_RParen && --level == 0) break;
        }
        // A list that is not closed falls through to the argument parser, which reports the
        // missing parenthesis.
        if (close < toks->size()) {
            const bool assign = close + 1 < toks->size() && IsOp(&(*toks)[close + 1], ZuOp_Eq);
            const bool whole = close + 1 == toks->size();
            if (assign || whole) {
                callee->kind = NK::Call;
                callee->args = ParseParenArgs();
                if (assign) {
                    ++pos;
                    Node* value = ParseExpr();
                    ExpectEnd();
                    return Assign(callee, value);
                }
                return CallStatement(callee, callee->args);
            }
        }
        // The parenthesis belongs to the first argument. Foo (1 + 2) * 3, x passes 9 and x.
        return CallStatement(callee, ParseArgList());
    }
    // The first equals sign assigns and later ones compare, so x = y = z stores a Boolean in x.
    if (IsOp(Peek(), ZuOp_Eq)) {
        ++pos;
        Node* value = ParseExpr();
        ExpectEnd();
        return Assign(callee, value);
    }
    CallStatement(callee, ParseArgList());
}

// Stores to a variable, an array element, a host field or a host setter, in the order in which the
// name is found. A value that does not fit the target is error 10.
void Compiler::Assign(Node* target, Node* value) {
    Found f = Lookup(target->key);
    if (f.kind == Found::None) Fail(11, target->text);
    // The name of a function is no target either: a result is handed back through Return.
    if (f.kind == Found::Proc) Fail(10, target->text);
    if (f.kind == Found::Var) {
        const VarInfo& v = f.var;
        if (target->kind == NK::Name) {
            if (v.dims > 0) Fail(19, target->text);
            const bool global = v.global && !fn.isMain;
            const ZuBank bank = ZuBankOf(v.type);
            if (global) {
                Opnd x = Gen(value);
                const int tmp = Temp(bank);
                if (!StoreInto(x, v.type, tmp)) Fail(10, target->text);
                Emit(bank == ZuBankNum ? ZuOpSetGN : bank == ZuBankStr ? ZuOpSetGS : ZuOpSetGR, v.slot, tmp);
            } else {
                // With the variable's slot as the hint, the last operation writes to it directly.
                // For x in slot 2, x = x + 1 becomes a single add instruction with source and
                // destination 2. StoreInto adds a move or a conversion only if it is still needed.
                Opnd x = Gen(value, v.slot, bank);
                if (!StoreInto(x, v.type, v.slot)) Fail(10, target->text);
            }
            return;
        }
        // The array and its indexes are evaluated before the value on the right.
        Opnd e = Element(v, target);
        Opnd x = Gen(value);
        // The value's slot can be stored from directly when the type fits. Otherwise the
        // conversion needs a temporary, because the value may sit in a variable that must not
        // change.
        const int tmp = x.type == v.type ? x.slot : Temp(ZuBankOf(v.type));
        if (!StoreInto(x, v.type, tmp)) Fail(10, target->text);
        Emit(StoreElOp(v.type), e.arr, e.i1, e.i2 < 0 ? -1 : e.i2, tmp);
        return;
    }
    // A context member: a field, else a setter taking the value last.
    if (target->kind == NK::Name) {
        if (const ZuField* field = ctx.FindField(target->key)) {
            // A field without a setter function is read-only.
            if (!field->set.invoke) Fail(10, target->text);
            Opnd x = Gen(value);
            const int tmp = x.type == field->type ? x.slot : Temp(ZuBankOf(field->type));
            if (!StoreInto(x, field->type, tmp)) Fail(10, target->text);
            HostCall(&field->set, false, {ZuHostArg{ZuBankOf(field->type), field->type, tmp, false}}, ZuType::None, -1);
            return;
        }
    }
    std::vector<Cand> cands;
    for (const ZuOverload* o : ctx.Setters(target->key)) {
        // The assigned value counts as one more parameter, so m(1) = 5 looks for setters with two.
        if (o->params.size() != target->args.size() + 1) continue;
        Cand c;
        c.host = o;
        for (const ZuParam& p : o->params) c.params.push_back(ParamInfo{QString(), p.type, p.array ? 1 : 0, p.byRef || p.array});
        cands.push_back(std::move(c));
    }
    if (cands.empty()) Fail(target->kind == NK::Name || ctx.FindField(target->key) ? 10 : 10, target->text);
    std::vector<Arg> args = GenArgs(target->args);
    // The value comes last, both in the order of evaluation and in the setter's parameters. Unlike
    // the arguments before it, it may not be a whole array.
    args.push_back(Arg{value, Gen(value)});
    const Cand* chosen = nullptr;
    try {
        chosen = &Resolve(cands, args, target->text);
    } catch (const Fault& fault) {
        // The assigned value that fits no setter is an assignment that cannot convert.
        if (fault.number == 9 && target->args.empty()) Fail(10, target->text);
        throw;
    }
    std::vector<ZuHostArg> hostArgs;
    std::vector<Opnd> passed;
    for (size_t k = 0; k < args.size(); ++k) {
        const ParamInfo& p = chosen->params[k];
        Opnd a = args[k].value;
        // The same rules for ByRef and conversion as in CallWith, with the assigned value treated
        // like the other arguments.
        if (p.byRef && p.dims == 0 && a.where == Opnd::Temp) Fail(21, target->text);
        if (!p.byRef && a.type != p.type) a = p.type == ZuType::Double ? ToDouble(a) : ToInteger(a);
        passed.push_back(a);
        hostArgs.push_back(ZuHostArg{ZuBankOf(a.type, a.dims > 0), a.type, a.slot, p.byRef && p.dims == 0});
    }
    HostCall(chosen->host, false, std::move(hostArgs), ZuType::None, -1);
    for (size_t k = 0; k < passed.size(); ++k)
        if (chosen->params[k].byRef) WriteBack(passed[k]);
}

// A call as a statement of its own must not return a value. A function or a host method with a
// result gives error 31, and variables and fields give error 15.
void Compiler::CallStatement(Node* callee, const std::vector<Node*>& args) {
    Found f = Lookup(callee->key);
    switch (f.kind) {
    case Found::None: Fail(11, callee->text);
    case Found::Var: Fail(15, callee->text);
    case Found::Proc:
        if (f.proc->isFunction) Fail(31, callee->text);
        CallCands({ProcCand(f.proc)}, callee, args, -1, ZuBankNum);
        return;
    case Found::Host: {
        if (ctx.FindField(callee->key)) Fail(15, callee->text);
        std::vector<Cand> cands = HostMethods(callee->key, false);
        if (cands.empty()) Fail(HasAnyMethod(callee->key) ? 31 : 15, callee->text);
        CallCands(cands, callee, args, -1, ZuBankNum);
        return;
    }
    }
}

// Parses the heading into `p` and declares nothing. The caller enters the name once the whole line
// has proved correct.
void Compiler::ProcHeading(ProcInfo& p) {
    const ZuToken& first = (*toks)[0];
    pos = 1;
    p.isFunction = first.key == QLatin1String("function");
    p.name = TakeName();
    p.key = p.name.toCaseFolded();
    // Parameter names are compared in folded form, so Sub S(a As Integer, A As Integer) fails with
    // error 22.
    QSet<QString> seen;
    if (IsOp(Peek(), ZuOp_LParen)) {
        ++pos;
        if (IsOp(Peek(), ZuOp_RParen)) {
            ++pos;
        } else {
            for (;;) {
                ParamInfo q;
                if (IsWord(Peek(), "byref")) { q.byRef = true; ++pos; }
                else if (IsWord(Peek(), "byval")) { ++pos; }
                q.name = TakeName();
                if (IsOp(Peek(), ZuOp_LParen)) {
                    ++pos;
                    q.dims = 1;
                    // Dimensions are written as commas: v() has one and v(,) has two.
                    while (IsOp(Peek(), ZuOp_Comma)) { ++pos; ++q.dims; }
                    ExpectOp(ZuOp_RParen);
                    if (q.dims > 2) Fail(18, q.name);
                    // Overrides a ByVal in front of the name, as arrays are handed over by
                    // reference.
                    q.byRef = true;
                }
                ExpectWord("as");
                q.type = TakeType();
                if (seen.contains(q.name.toCaseFolded())) Fail(22, q.name);
                seen.insert(q.name.toCaseFolded());
                p.params.push_back(q);
                if (IsOp(Peek(), ZuOp_Comma)) { ++pos; continue; }
                ExpectOp(ZuOp_RParen);
                break;
            }
        }
    }
    if (p.isFunction) {
        ExpectWord("as");
        p.result = TakeType();
    }
    ExpectEnd();
}

// Finds where procedures begin and end and declares the globals, without generating code. After
// it, a procedure or a procedure's use of a global no longer depends on the order of the text.
void Compiler::Pass1() {
    // Procedure texts: a heading at top level up to its End Sub / End Function.
    inProc.assign(lines.size(), 0);
    ProcInfo* open = nullptr;
    int nested = 0;
    int mainBlocks = 0;  // blocks of the main program open at this line: a heading inside one is misplaced
    fn = Fn();
    for (size_t i = 0; i < lines.size(); ++i) {
        const ZuLine& line = lines[i];
        curLine = int(i);
        if (line.tokens.empty()) {
            // Blank lines inside a procedure are marked too, so that the main program skips the
            // whole range and not just the lines with tokens.
            if (open) inProc[i] = 1;
            continue;
        }
        const QString& k = line.tokens[0].key;
        const bool heading = line.tokens[0].kind == ZuTok::Name &&
                             (k == QLatin1String("sub") || k == QLatin1String("function"));
        const bool ending = line.tokens[0].kind == ZuTok::Name && k == QLatin1String("end") &&
                            line.tokens.size() >= 2 &&
                            (line.tokens[1].key == QLatin1String("sub") || line.tokens[1].key == QLatin1String("function"));
        if (open) {
            inProc[i] = 1;
            if (heading) {
                // A heading inside a procedure is counted so that its End line does not close the
                // outer one. In Sub A, Sub B, End Sub, End Sub the second End Sub closes A. The
                // faulty heading itself is reported when the body is compiled.
                ++nested;
            } else if (ending && nested > 0) {
                --nested;
            } else if (ending) {
                open->endLine = int(i);
                open = nullptr;
            }
            continue;
        }
        if (line.tokens[0].kind == ZuTok::Name) {
            // Counts by first words alone, without checking that the blocks match. It only has to
            // tell whether a heading stands at the top level.
            if (k == QLatin1String("if") || k == QLatin1String("while") || k == QLatin1String("select") ||
                k == QLatin1String("for"))
                ++mainBlocks;
            else if ((k == QLatin1String("wend") || k == QLatin1String("next") ||
                      (k == QLatin1String("end") && line.tokens.size() >= 2 &&
                       (line.tokens[1].key == QLatin1String("if") || line.tokens[1].key == QLatin1String("select")))) &&
                     mainBlocks > 0)
                --mainBlocks;
        }
        if (heading) {
            inProc[i] = 1;
            // The procedure is still recorded, so that its body is checked and calls to it are
            // resolved. A later fault on this line is dropped, because the line already has its
            // error.
            if (mainBlocks > 0) Report(int(i), 1, line.tokens[0].text);
            // The vector may move its elements here, which would break `open`. It is null at this
            // point, as a new heading is accepted only after the last procedure was closed.
            procs.emplace_back();
            ProcInfo& p = procs.back();
            p.headLine = int(i);
            open = &p;
            toks = &line.tokens;
            try {
                if (line.lexError) Fail(line.lexError, line.lexToken);
                ProcHeading(p);
                if (procIndex.contains(p.key) || globals.contains(p.key)) Fail(22, p.name);
                procIndex.insert(p.key, int(procs.size() - 1));
            } catch (const Fault& f) {
                // Its name is not entered in the index, so calls cannot reach it, but it stays in
                // `procs` and its body is compiled to find further errors.
                p.bad = true;
                Report(int(i), f.number, f.token);
            }
            continue;
        }
        // A Dim the lexer objected to is left for the second run, where Statement reports it.
        if (line.tokens[0].kind == ZuTok::Name && k == QLatin1String("dim") && !line.lexError) {
            nodes.clear();
            toks = &line.tokens;
            pos = 0;
            depth = 0;
            try {
                DimStatement(true);
            } catch (const Fault& f) {
                Report(int(i), f.number, f.token);
            }
        }
    }
}

// Compiles the lines from `from` up to but not including `to`. A fault costs one line and the next
// is tried, so several errors can be reported at once. Stop is not caught here and goes on to Run.
void Compiler::CompileBody(int from, int to) {
    for (int i = from; i < to; ++i) {
        if (fn.isMain && inProc[size_t(i)]) continue;
        curLine = i;
        // Lines that failed in Pass1 are not compiled again, as their declarations may be missing
        // or incomplete.
        if (errorLines.count(i)) continue;
        try {
            const ZuLine& line = lines[size_t(i)];
            // Main-program Dims were declared in pass 1; here they only emit their arrays.
            Statement(line);
        } catch (const Fault& f) {
            Report(i, f.number, f.token);
        }
        // Runs after a fault as well, so the temporaries of a failed statement do not pile up in
        // the frame.
        FreeTemps();
    }
}

// Blocks still open at the end of a body are reported at their opening lines. A line that already
// has an error keeps it.
void Compiler::CloseOpenBlocks() {
    for (const Block& b : fn.blocks) Report(b.line, 1, QString());
    fn.blocks.clear();
}

void Compiler::CompileProc(ProcInfo& p) {
    fn = Fn();
    fn.isMain = false;
    fn.proc = &p;
    ZuProc& out = prog.procs[size_t(p.index)];
    // Callers refer to the procedure by its index, so they could be compiled before this address
    // was known.
    out.entry = Here();
    // Parameters take the first slots of their banks, in order; then the result.
    for (const ParamInfo& q : p.params) {
        VarInfo v;
        v.name = q.name;
        v.type = q.type;
        v.dims = q.dims;
        v.line = p.headLine;
        const ZuBank bank = ZuBankOf(q.type, q.dims > 0);
        v.slot = fn.varTop[bank]++;
        fn.locals.insert(q.name.toCaseFolded(), v);
    }
    // The caller's moves fill the slots from zero, so the result slot has to come after the
    // parameters of its bank and not between them.
    if (p.isFunction) out.resultSlot = fn.varTop[ZuBankOf(p.result)]++;
    for (int b = 0; b < 3; ++b) fn.top[b] = fn.max[b] = fn.varTop[b];
    // Without an End line the body extends to the end of the source, and the heading is reported.
    const int end = p.endLine < 0 ? int(lines.size()) : p.endLine;
    if (p.endLine < 0) Report(p.headLine, 1, QString());
    curLine = end < int(lines.size()) ? end : p.headLine;
    CompileBody(p.headLine + 1, end);
    // CompileBody leaves the last body line here. The closing return should belong to the End line
    // instead.
    curLine = end < int(lines.size()) ? end : p.headLine;
    // Returns to the caller when control reaches the end of the body without a Return.
    Emit(ZuOpRet);
    CloseOpenBlocks();
    for (int b = 0; b < 3; ++b) out.sizes[b] = fn.max[b];
}

void Compiler::Run(const QString& source) {
    try {
        if (source.size() > ZuCompiler::kMaxSource) {
            Report(0, 23, QString());
            throw Stop{};
        }
        lines = ZuLexer::Split(source);
        // Most statements take a few instructions; growing from empty would copy the code often.
        prog.code.reserve(std::min<size_t>(lines.size() * 6 + 16, size_t(ZuCompiler::kMaxCode)));
        prog.lines.reserve(prog.code.capacity());
        Pass1();
        // Sized once for all procedures before code is generated. CompileProc holds a reference
        // into this vector, which growth would invalidate.
        prog.procs.resize(procs.size() + 1);
        prog.procs[0].name = QStringLiteral("(main)");
        for (size_t k = 0; k < procs.size(); ++k) {
            procs[k].index = int(k + 1);
            prog.procs[k + 1].name = procs[k].name;
            prog.procs[k + 1].paramCount = int(procs[k].params.size());
            prog.procs[k + 1].result = procs[k].result;
        }
        // The main program's frame is the global frame.
        fn = Fn();
        // The globals take the lowest slots and the temporaries of the main program start above
        // them. The numbers that procedures use for globals are therefore the same as the main
        // program's own slots.
        for (int b = 0; b < 3; ++b) fn.varTop[b] = fn.top[b] = fn.max[b] = globalTop[b];
        prog.procs[0].entry = 0;
        CompileBody(0, int(lines.size()));
        curLine = lines.empty() ? 0 : int(lines.size()) - 1;
        // Stops the script at the end of the main program; without it control would run on into
        // the first procedure.
        Emit(ZuOpEnd);
        CloseOpenBlocks();
        for (int b = 0; b < 3; ++b) prog.procs[0].sizes[b] = fn.max[b];
        for (ProcInfo& p : procs) {
            // A procedure inside a block of the main program is misplaced.
            CompileProc(p);
        }
    } catch (const Stop&) {
    }
    // Also runs after Stop, so the errors found up to then are delivered.
    for (auto& [line, e] : errorLines) errs.push_back(e);
}

}  // namespace

// Clears both outputs first, so they can be reused between compiles. On false the program may be
// partly filled and must not be run.
bool ZuCompiler::Compile(const QString& source, const ZuHostClass& context, ZuProgram& program,
                         std::vector<ZuCompileError>& errors) {
    program = ZuProgram();
    errors.clear();
    Compiler(context, program, errors).Run(source);
    return errors.empty();
}

// Gives the bare text; Report appends the token at fault in corner brackets. A number that is not
// listed gives an empty string, so a new error number needs an entry here.
QString ZuCompiler::Message(int number) {
    switch (number) {
    case 1: return QStringLiteral("不明な構文です");
    case 2: return QStringLiteral("タイプが一致しません");
    case 3: return QStringLiteral("Case構文はこの式をサポートしません");
    case 4: return QStringLiteral("コンパイラが実装されていません");
    case 5: return QStringLiteral("パーサスタックオーバフロー（式が長過ぎます）");
    case 6: return QStringLiteral("引数が多すぎます");
    case 7: return QStringLiteral("引数が少なすぎます");
    case 8: return QStringLiteral("引数の数が不適切です");
    case 9: return QStringLiteral("引数の型が不適切です");
    case 10: return QStringLiteral("互換性のないデータの代入です");
    case 11: return QStringLiteral("定義（宣言）されていない識別子が使用されています");
    case 12: return QStringLiteral("不明な演算子です");
    case 13: return QStringLiteral("論理演算対象をBooleanとして評価できません");
    case 14: return QStringLiteral("配列の境界値が整数ではありません");
    case 15: return QStringLiteral("関数のように呼び出されていますがこれは関数ではありません");
    case 16: return QStringLiteral("配列ではないものに配列としてアクセスしています");
    case 17: return QStringLiteral("配列の次元数指定に誤りがあります");
    case 18: return QStringLiteral("配列の次元数が多すぎます");
    case 19: return QStringLiteral("配列全体に値を代入する事はできません");
    case 20: return QStringLiteral("式の中で配列全体を指定する事はできません");
    case 21: return QStringLiteral("ByRefキーワードで宣言された引数に式を渡す事はできません");
    case 22: return QStringLiteral("識別子が重複しています");
    case 23: return QStringLiteral("コード生成においてエラーが発生しました");
    case 24: return QStringLiteral("オーバーロードされたメソッドの指定が曖昧です");
    case 30: return QStringLiteral("イベントハンドラをクラスの外で使用する事はできません");
    case 31: return QStringLiteral("関数の戻り値を無視する事はできません");
    case 32: return QStringLiteral("Selfキーワードをクラスの外で使用する事はできません");
    case 33: return QStringLiteral("Meキーワードをクラスの外で使用する事はできません");
    case 34: return QStringLiteral("Sub内部のReturnに戻り値を指定する事はできません");
    case 41: return QStringLiteral("Superキーワードをクラスの外で使用する事はできません");
    default: return QString();
    }
}
