/*
 * Compiles a payroll formula text into a small stack program and runs that program against one
 * wage row. The Compiler works in a fixed order: it splits the text into tokens, parses them by
 * recursive descent into a vector of nodes linked by index, folds every part without item reads
 * into constants, and then emits instructions into a Formula::Program. During code generation,
 * conditions become jumps, an item compared with a whole amount becomes a direct test, and chains
 * of + and - over items become one exact sum. Formula::evaluate interprets those instructions on a
 * value stack sized from the tree. Truth values are -1 (kTrue) and 0 (kFalse), and any nonzero
 * value counts as true. Only the first fault found is kept and reported.
 */
#include "formula.h"
#include "taxsettings.h"

#include <QHash>
#include <optional>
#include <vector>

namespace {

// ---- tokens ----------------------------------------------------------------------------------

enum class Tok {
    // End has len 0. Once lex succeeds it always appends one End at the text's length, so the
    // parser can peek one token ahead of any Name without running off the vector.
    End,
    Number,
    Name,
    Text,
    Plus,
    Minus,
    Star,
    Slash,
    LParen,
    RParen,
    Comma,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge
};

// pos and len are character offsets into the formula text; tokenText slices the text with them,
// and messages use pos.
struct Token {
    Tok kind = Tok::End;
    int pos = 0;
    int len = 0;
};

// Where a fault lies, in words, to follow "的公式".
QString place(int pos, int length) {
    // A position at or past the text's length is reported as the end; any other position is shown
    // 1-based, so pos 4 is reported as the 5th character.
    if (pos >= length)
        return QStringLiteral("末尾");
    return QStringLiteral("第%1个字符处").arg(pos + 1);
}

// QChar::isLetter accepts CJK letters, so a Chinese item name lexes as one Name token and can be
// matched against item names when building the error message.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
// The quotation marks around a text argument ('养老'), the Chinese ones of an input method
// included.
bool isQuote(QChar c) {
    // Any of these marks closes a text opened by any other, so a text opened with ' and closed
    // with ” still pairs.
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QChar(0x2018) || c == QChar(0x2019) ||
           c == QChar(0x201C) || c == QChar(0x201D);
}
// The functions a formula may call, for the message on a name that is none.
const char *const kFunctionList =
    "iif、round、trunc、min、max、abs、ytd、taxmonths、special、taxytd、sibase、"
    "fundbase、rate、corprate、siround、basicytd";

// ---- syntax tree -----------------------------------------------------------------------------

enum class Op {
    // The order matters in two places: generate indexes its codes table by int(op) from Const
    // through Not, and Eq..Ge must stay contiguous and in the same order as Rel.
    Const,
    Item,
    Neg,
    Add,
    Sub,
    Mul,
    Div,
    // Comparisons produce kTrue or kFalse; isComparison tests the range Eq..Ge, and jumpWhen turns
    // them into a Rel by offset from Eq.
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Not,
    And,
    Or,
    Iif,
    Round,
    Trunc,
    RoundUp,
    Abs,
    Min,
    Max
};

// The functions a formula may call besides iif.
struct Function {
    // name is matched case-insensitively, and only when a bracket follows the name.
    const char *name;
    Op op;
    int minArgs, maxArgs; // maxArgs -1: any number from minArgs
    const char *written;  // how it is written, for the messages
};
// iif and the settings-driven functions (ytd, taxytd, sibase, rate, …) are parsed by their own
// methods before this table is searched.
const Function kFunctions[] = {
    {"round", Op::Round, 2, 2, "round(数值, 小数位数)"},
    {"trunc", Op::Trunc, 2, 2, "trunc(数值, 小数位数)"},
    {"min", Op::Min, 2, -1, "min(数值1, 数值2, …)"},
    {"max", Op::Max, 2, -1, "max(数值1, 数值2, …)"},
    {"abs", Op::Abs, 1, 1, "abs(数值)"},
};
constexpr int kMaxPlaces = 4; // round and trunc keep at most the places of money

// Nodes live in Compiler::m_nodes and refer to their operands by index; -1 means the operand is
// absent, as b is for unary operators and single-argument calls.
struct Node {
    Op op = Op::Const;
    int a = -1, b = -1, c = -1; // operands (iif: a condition, b if true, c if false)
    int pos = 0;                // the operator's (or operand's) character index
    // For RoundUp, produced only by siround, slot holds the kind's places, as it does for Round
    // and Trunc.
    int slot = -1;              // Item; Round and Trunc: the places kept
    Decimal value;              // Const
};

// ---- program ---------------------------------------------------------------------------------

enum class Code : quint8 {
    // arg indexes Program::constants; the constant is already at money scale when that is exact.
    PushConst, // arg: constant
    PushItem,  // arg: slot
    // The plan's items are added in 128-bit arithmetic at evaluation, so the sum itself cannot
    // wrap.
    Sum,       // arg: sum plan; pushes a sum of items and a whole amount, exact
    Neg,
    Add,
    Sub,
    Mul,
    Div,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Not,
    Round,   // arg: places; half away from zero
    Trunc,   // arg: places; toward zero
    RoundUp, // arg: places; any remainder away from zero
    Abs,
    Min,
    Max,
    JumpFalse,   // pops; jumps to arg when it is 0
    JumpTrue,    // pops; jumps to arg when it is not 0
    // The left operand sits below the right; both are popped whether or not the jump is taken.
    JumpCmp,     // pops two; jumps to arg when they stand in the relation rel
    // Reads no stack at all: aux indexes Program::tests and the comparison is done on integer
    // units.
    JumpItemCmp, // jumps to arg when the item and the amount of test aux stand in its relation
    Jump,
};

// Must list the relations in the same order as Op::Eq..Op::Ge, because jumpWhen builds a Rel as
// int(op) - int(Op::Eq), and the tables of inverse and mirrored are indexed by int(r).
enum class Rel : quint8 { Eq, Ne, Lt, Gt, Le, Ge };

// The relation that holds exactly when r does not.
Rel inverse(Rel r) {
    // Pairs Eq/Ne, Lt/Ge and Gt/Le, so "jump when a < b is false" becomes "jump when a >= b".
    static const Rel inv[] = {Rel::Ne, Rel::Eq, Rel::Ge, Rel::Le, Rel::Gt, Rel::Lt};
    return inv[int(r)];
}
// The relation with its two sides exchanged.
Rel mirrored(Rel r) {
    // a < b says the same as b > a; Eq and Ne are symmetric and map to themselves.
    static const Rel mir[] = {Rel::Eq, Rel::Ne, Rel::Gt, Rel::Lt, Rel::Ge, Rel::Le};
    return mir[int(r)];
}
// Whether a comparison result (-1, 0, 1) satisfies r.
inline bool holds(Rel r, int c) {
    switch (r) {
    case Rel::Eq:
        return c == 0;
    case Rel::Ne:
        return c != 0;
    case Rel::Lt:
        return c < 0;
    case Rel::Gt:
        return c > 0;
    case Rel::Le:
        return c <= 0;
    case Rel::Ge:
        return c >= 0;
    }
    // Reached only for a value outside the six enumerators.
    return false;
}

// rel is read only by JumpCmp and JumpItemCmp. arg is a constant, slot, sum-plan or places
// operand, or a jump target given as an instruction index. aux is the test index of JumpItemCmp.
struct Instr {
    Code code;
    Rel rel = Rel::Eq;
    qint32 arg = 0;
    qint32 aux = 0;
};

// An item compared with a whole amount of money (in ten-thousandths).
struct ItemTest {
    int slot;
    qint64 units;
    Rel rel;
};

// A sum of item amounts, each added or subtracted, and a whole number of ten-thousandths.
struct SumPlan {
    std::vector<int> added, subtracted; // slots
    qint64 offset = 0;
};

} // namespace

// The vectors of constants, sums and tests are indexed by the arg or aux fields of code. depth
// comes from Compiler::need and tells evaluate how many stack places to prepare.
struct Formula::Program {
    std::vector<Instr> code;
    std::vector<Decimal> constants;
    std::vector<SumPlan> sums;
    std::vector<ItemTest> tests;
    int depth = 1; // stack depth the program needs
};

namespace {

// A constant written with fewer than four decimals, as the same value with four: compared with
// and added to amounts of items without first being brought to their scale.
Decimal atMoneyScale(const Decimal &value) {
    // When Money can hold the value exactly, it is converted through Money so that 1.5 is stored
    // as 1.5000. A value with more decimals than Money keeps, or out of its range, is returned
    // unchanged.
    const Money m = value.toMoney();
    return m.isValid() && Decimal::fromMoney(m) == value ? Decimal::fromMoney(m) : value;
}

// Any nonzero value counts as true wherever truth is tested (Not, And, Or, JumpTrue, JumpFalse,
// iif), so kTrue only has to be nonzero. kFalse, the default Decimal, is used as zero throughout.
const Decimal kTrue = Decimal::fromScaled(-10000, 4); // -1 at the scale of money
const Decimal kFalse;

// Returns a reference to one of the two static constants, so no Decimal is built per comparison.
inline const Decimal &truth(bool b) {
    return b ? kTrue : kFalse;
}

// Depth grows by one for each bracket, iif, call, unary sign or not, and is checked before
// recursing. Chains like a+b+c are parsed in loops and do not add depth, so the recursion stays
// bounded by this limit.
constexpr int kMaxDepth = 200; // brackets and iif nested deeper than this are refused

// A Compiler is used for one run only. It keeps references to the text, items and settings, so
// they must outlive that run, as they do inside Formula::compile.
class Compiler {
public:
    Compiler(const QString &text, const QList<WageItem> &items, const TaxSettings &settings)
        : m_text(text), m_items(items), m_settings(settings) {
        // Codes are keyed in lower case, so item references are case-insensitive. QHash::insert
        // replaces an existing key, so codes that differ only in case resolve to the later item.
        for (int i = 0; i < items.size(); ++i)
            m_byCode.insert(items.at(i).code.toLower(), i);
    }

    // Returns the program on success and writes reads and prepared then. On any fault it writes
    // only *fault and returns nullptr.
    std::shared_ptr<Formula::Program> run(FormulaFault *fault, QVector<Formula::Read> *reads,
                                          QVector<int> *prepared) {
        // Text of only whitespace is reported as Empty rather than as a syntax error.
        if (m_text.trimmed().isEmpty()) {
            m_fault = {FormulaFault::Empty, 0, QStringLiteral("是空的")};
        } else if (lex()) {
            const int root = parseOr(0);
            // A complete expression followed by more tokens, as in "a b", is refused at the first
            // extra token.
            if (root >= 0 && peek().kind != Tok::End)
                unexpected(peek());
            // A parse that returned -1 has already set the fault, so checking the fault covers
            // both that case and the unexpected token above.
            if (m_fault.kind == FormulaFault::None) {
                // Folding must precede code generation: it rewrites nodes in place, and it is also
                // where a constant zero divisor is found.
                fold(root);
                if (m_fault.kind == FormulaFault::None) {
                    auto program = std::make_shared<Formula::Program>();
                    // put, patch and the emit helpers write through this raw pointer, while the
                    // shared_ptr keeps ownership and is what leaves run.
                    m_program = program.get();
                    generate(root);
                    // Computed on the folded tree, after generate, so folded parts count as single
                    // constants.
                    program->depth = need(root);
                    *reads = m_reads;
                    *prepared = m_prepared;
                    return program;
                }
            }
        }
        *fault = m_fault;
        return nullptr;
    }

private:
    // ---- lexing ----

    bool lex() {
        const int n = int(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            // A number takes every following digit and dot, so "1.2.3" becomes one token that
            // fromText then refuses.
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) {
                int j = i;
                while (j < n && ((m_text.at(j) >= QLatin1Char('0') && m_text.at(j) <= QLatin1Char('9')) ||
                                 m_text.at(j) == QLatin1Char('.')))
                    ++j;
                t.kind = Tok::Number;
                t.len = j - i;
                // Validating here lets parsePrimary dereference fromText's result without checking
                // it again.
                if (!Decimal::fromText(QStringView(m_text).mid(i, t.len)))
                    return fail(
                        FormulaFault::Syntax, i,
                        QStringLiteral("%1的“%2”不是正确的数字").arg(place(i, n), m_text.mid(i, t.len)));
            } else if (isQuote(c)) {
                // The text runs to the next quote mark of any kind. len covers both quotes, which
                // kindArgument strips with mid(1, len - 2).
                int j = i + 1;
                while (j < n && !isQuote(m_text.at(j)))
                    ++j;
                // An unclosed quote is reported at its opening position, not at the end.
                if (j >= n)
                    return fail(
                        FormulaFault::Syntax, i,
                        QStringLiteral("%1的引号没有配对（文字写在一对引号中，如 '养老'）").arg(place(i, n)));
                t.kind = Tok::Text;
                t.len = j + 1 - i;
            } else if (isNameStart(c)) {
                int j = i + 1;
                while (j < n && isNameChar(m_text.at(j)))
                    ++j;
                t.kind = Tok::Name;
                t.len = j - i;
            } else {
                // Every operator is one character except <>, <= and >=, which take the next
                // character too; = alone is equality.
                t.len = 1;
                const QChar next = i + 1 < n ? m_text.at(i + 1) : QChar();
                switch (c.unicode()) {
                case '+':
                    t.kind = Tok::Plus;
                    break;
                case '-':
                    t.kind = Tok::Minus;
                    break;
                case '*':
                    t.kind = Tok::Star;
                    break;
                case '/':
                    t.kind = Tok::Slash;
                    break;
                case '(':
                    t.kind = Tok::LParen;
                    break;
                case ')':
                    t.kind = Tok::RParen;
                    break;
                case ',':
                    t.kind = Tok::Comma;
                    break;
                case '=':
                    t.kind = Tok::Eq;
                    break;
                case '<':
                    // "<>" gives Ne with len 2, "<=" gives Le with len 2, and "<" followed by
                    // anything else gives Lt with len 1.
                    t.kind =
                        next == QLatin1Char('>') ? Tok::Ne : (next == QLatin1Char('=') ? Tok::Le : Tok::Lt);
                    t.len = t.kind == Tok::Lt ? 1 : 2;
                    break;
                case '>':
                    t.kind = next == QLatin1Char('=') ? Tok::Ge : Tok::Gt;
                    t.len = t.kind == Tok::Gt ? 1 : 2;
                    break;
                default: {
                    QString why = QStringLiteral("%1的“%2”不能用在公式中").arg(place(i, n), QString(c));
                    // Full-width forms U+FF01..U+FF5E map to ASCII by subtracting 0xFF01 and
                    // adding 0x21, so a full-width ( (U+FF08) is suggested as (.
                    if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) // full-width form of an ASCII sign
                        why += QStringLiteral("（这是全角字符，请改用半角的“%1”）")
                                   .arg(QChar(char16_t(c.unicode() - 0xFF01 + 0x21)));
                    else if (c == QChar(0x3001)) // 、
                        why += QStringLiteral("（参数之间请用半角逗号“,”分隔）");
                    return fail(FormulaFault::Syntax, i, why);
                }
                }
            }
            m_tokens.push_back(t);
            i += t.len;
        }
        // The End token sits at the text's length, so place() reports faults found there as at the
        // end.
        Token end;
        end.pos = n;
        m_tokens.push_back(end);
        return true;
    }

    // ---- parsing ----

    const Token &peek() const { return m_tokens[m_next]; }
    QStringView tokenText(const Token &t) const { return QStringView(m_text).mid(t.pos, t.len); }
    // and, or, not and all function names are Name tokens recognised here without regard to case.
    bool isWord(const Token &t, const char *word) const {
        return t.kind == Tok::Name && tokenText(t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Only the first fault is stored; later calls keep it and just return false, so a failure deep
    // in the recursion is not overwritten on the way out.
    bool fail(FormulaFault::Kind kind, int pos, const QString &text) {
        if (m_fault.kind == FormulaFault::None)
            m_fault = {kind, pos, text};
        return false;
    }
    // Returns -1, the node index every parse method uses to mean failure.
    int failed(FormulaFault::Kind kind, int pos, const QString &text) {
        fail(kind, pos, text);
        return -1;
    }
    // Used where a complete operand is followed by a token that cannot continue it.
    int unexpected(const Token &t) {
        const int n = int(m_text.size());
        if (t.kind == Tok::RParen)
            return failed(FormulaFault::Syntax, t.pos,
                          QStringLiteral("%1多出了右括号“)”").arg(place(t.pos, n)));
        if (t.kind == Tok::Comma)
            return failed(FormulaFault::Syntax, t.pos,
                          QStringLiteral("%1多出了逗号“,”（逗号只用来分隔函数的参数）").arg(place(t.pos, n)));
        return failed(FormulaFault::Syntax, t.pos,
                      QStringLiteral("%1的“%2”前缺少运算符").arg(place(t.pos, n), tokenText(t).toString()));
    }
    // Used where an operand was expected but an operator, bracket, comma or the end stood there
    // instead.
    int missingOperand(const Token &t) {
        const int n = int(m_text.size());
        if (t.kind == Tok::End)
            return failed(FormulaFault::Syntax, t.pos, QStringLiteral("末尾缺少运算数"));
        return failed(FormulaFault::Syntax, t.pos,
                      QStringLiteral("%1的“%2”前缺少运算数").arg(place(t.pos, n), tokenText(t).toString()));
    }

    // Returns the new node's index. The vector may reallocate, so indices rather than references
    // must be held across calls.
    int add(Node node) {
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size()) - 1;
    }
    int binary(Op op, int a, int b, int pos) {
        Node n;
        n.op = op;
        n.a = a;
        n.b = b;
        n.pos = pos;
        return add(n);
    }

    // Precedence from loosest to tightest: or, and, not, comparisons, + and -, * and /, unary
    // signs, then operands. Every binary level is left-associative, so "a or b and c" is or(a,
    // and(b, c)).
    int parseOr(int depth) {
        int left = parseAnd(depth);
        while (left >= 0 && isWord(peek(), "or")) {
            const int pos = peek().pos;
            ++m_next;
            const int right = parseAnd(depth);
            if (right < 0)
                return -1;
            left = binary(Op::Or, left, right, pos);
        }
        return left;
    }

    int parseAnd(int depth) {
        int left = parseNot(depth);
        while (left >= 0 && isWord(peek(), "and")) {
            const int pos = peek().pos;
            ++m_next;
            const int right = parseNot(depth);
            if (right < 0)
                return -1;
            left = binary(Op::And, left, right, pos);
        }
        return left;
    }

    // not binds looser than comparisons, so "not a > b" is not(a > b); "not not a" nests through
    // recursion, one depth level each.
    int parseNot(int depth) {
        if (isWord(peek(), "not")) {
            if (depth > kMaxDepth)
                return tooDeep();
            const int pos = peek().pos;
            ++m_next;
            const int operand = parseNot(depth + 1);
            if (operand < 0)
                return -1;
            Node n;
            n.op = Op::Not;
            n.a = operand;
            n.pos = pos;
            return add(n);
        }
        return parseComparison(depth);
    }

    // The loop lets comparisons chain: "a < b < c" compares the truth of a < b, which is -1 or 0,
    // with c.
    int parseComparison(int depth) {
        int left = parseSum(depth);
        while (left >= 0) {
            Op op;
            switch (peek().kind) {
            case Tok::Eq:
                op = Op::Eq;
                break;
            case Tok::Ne:
                op = Op::Ne;
                break;
            case Tok::Lt:
                op = Op::Lt;
                break;
            case Tok::Gt:
                op = Op::Gt;
                break;
            case Tok::Le:
                op = Op::Le;
                break;
            case Tok::Ge:
                op = Op::Ge;
                break;
            default:
                return left;
            }
            const int pos = peek().pos;
            ++m_next;
            const int right = parseSum(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right, pos);
        }
        return left;
    }

    // "a - b - c" is built as (a - b) - c by the loop.
    int parseSum(int depth) {
        int left = parseProduct(depth);
        while (left >= 0 && (peek().kind == Tok::Plus || peek().kind == Tok::Minus)) {
            const Op op = peek().kind == Tok::Plus ? Op::Add : Op::Sub;
            const int pos = peek().pos;
            ++m_next;
            const int right = parseProduct(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right, pos);
        }
        return left;
    }

    int parseProduct(int depth) {
        int left = parseUnary(depth);
        while (left >= 0 && (peek().kind == Tok::Star || peek().kind == Tok::Slash)) {
            const Op op = peek().kind == Tok::Star ? Op::Mul : Op::Div;
            const int pos = peek().pos;
            ++m_next;
            const int right = parseUnary(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right, pos);
        }
        return left;
    }

    // A unary plus makes no node. Each sign adds one depth level, and signs bind tighter than *
    // and /, so "-a*b" is (-a)*b.
    int parseUnary(int depth) {
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            if (depth > kMaxDepth)
                return tooDeep();
            const bool minus = peek().kind == Tok::Minus;
            const int pos = peek().pos;
            ++m_next;
            const int operand = parseUnary(depth + 1);
            if (operand < 0 || !minus)
                return operand;
            Node n;
            n.op = Op::Neg;
            n.a = operand;
            n.pos = pos;
            return add(n);
        }
        return parsePrimary(depth);
    }

    // Reported at the token where the limit was reached.
    int tooDeep() {
        return failed(FormulaFault::Syntax, peek().pos,
                      QStringLiteral("%1的括号或 iif 嵌套太深").arg(place(peek().pos, int(m_text.size()))));
    }

    int parsePrimary(int depth) {
        const Token t = peek();
        const int n = int(m_text.size());
        switch (t.kind) {
        case Tok::Number: {
            ++m_next;
            Node node;
            node.op = Op::Const;
            node.pos = t.pos;
            // Lexing already checked that this text parses, so the optional is not empty here.
            node.value = *Decimal::fromText(tokenText(t));
            return add(node);
        }
        case Tok::LParen: {
            if (depth > kMaxDepth)
                return tooDeep();
            ++m_next;
            // The bracket adds one level of depth, and its contents start again from the loosest
            // level.
            const int inner = parseOr(depth + 1);
            if (inner < 0)
                return -1;
            if (peek().kind != Tok::RParen)
                return closing(t);
            ++m_next;
            // Brackets leave no node of their own; the inner expression's index stands for them.
            return inner;
        }
        case Tok::Name:
            break;
        // Text is accepted only by kindArgument, so a quoted text met here as an operand is
        // refused.
        case Tok::Text:
            return failed(FormulaFault::Syntax, t.pos,
                          QStringLiteral("%1的文字%2只能作为 rate、corprate、sibase、siround 的险种参数")
                              .arg(place(t.pos, n), tokenText(t).toString()));
        default:
            return missingOperand(t);
        }
        // iif is taken even without a following bracket so that parseIif can report the missing
        // bracket.
        if (isWord(t, "iif"))
            return parseIif(depth);
        // Reading m_next + 1 is within bounds because a Name token is never last: End always
        // follows it.
        if (m_tokens[m_next + 1].kind == Tok::LParen && isWord(t, "ytd"))
            return parseYtd();
        if (m_tokens[m_next + 1].kind == Tok::LParen) {
            if (isWord(t, "taxmonths"))
                return parseTaxMonths();
            if (isWord(t, "special"))
                return parseSpecial();
            if (isWord(t, "basicytd"))
                return parseBasicYtd();
            if (isWord(t, "taxytd"))
                return parseTaxYtd(depth);
            if (isWord(t, "sibase"))
                return parseBase(false);
            if (isWord(t, "fundbase"))
                return parseBase(true);
            if (isWord(t, "rate"))
                return parseRate(false);
            if (isWord(t, "corprate"))
                return parseRate(true);
            if (isWord(t, "siround"))
                return parseSiRound(depth);
        }
        if (m_tokens[m_next + 1].kind == Tok::LParen)
            for (const Function &f : kFunctions)
                if (isWord(t, f.name))
                    return parseCall(f, depth);
        // The keywords reach here only in an operand position, as in "a + and", and are reported
        // as a missing operand.
        if (isWord(t, "and") || isWord(t, "or") || isWord(t, "not"))
            return missingOperand(t);
        // Any other name is an item reference. It is consumed first so that peek() now shows
        // whether a bracket follows it.
        ++m_next;
        const QString name = tokenText(t).toString();
        const auto found = m_byCode.constFind(name.toLower());
        // A name that is not an item and is followed by a bracket is reported as an unknown
        // function, with the list of available functions.
        if (found == m_byCode.constEnd() && peek().kind == Tok::LParen)
            return failed(FormulaFault::UnknownName, t.pos,
                          QStringLiteral("%1的“%2”不是可用的函数（可用的函数有 %3）")
                              .arg(place(t.pos, n), name, QString::fromUtf8(kFunctionList)));
        if (found == m_byCode.constEnd()) {
            // When the name equals an item's trimmed display name, the message points to that
            // item's code instead.
            for (const WageItem &item : m_items)
                if (!item.name.trimmed().isEmpty() && item.name.trimmed() == name)
                    return failed(FormulaFault::UnknownName, t.pos,
                                  QStringLiteral("%1的“%2”是项目名称，公式中请写它的字段名称“%3”")
                                      .arg(place(t.pos, n), name, item.code));
            return failed(FormulaFault::UnknownName, t.pos,
                          QStringLiteral("%1的“%2”不是工资项目").arg(place(t.pos, n), name));
        }
        const WageItem &item = m_items.at(*found);
        // wageSlot returns a negative value for a code that has no slot in the row; that case is
        // refused below.
        const int slot = wageSlot(item.code);
        if (item.isText())
            return failed(
                FormulaFault::TextItem, t.pos,
                QStringLiteral("%1的%2是说明性文字项目，不能参加计算").arg(place(t.pos, n), item.label()));
        if (slot < 0)
            return failed(FormulaFault::UnknownName, t.pos,
                          QStringLiteral("%1的“%2”不是工资项目").arg(place(t.pos, n), name));
        // Each slot is recorded once, with the position of its first mention.
        bool seen = false;
        for (const Formula::Read &r : m_reads)
            seen = seen || r.slot == slot;
        if (!seen)
            m_reads.push_back({slot, t.pos});
        Node node;
        node.op = Op::Item;
        node.slot = slot;
        node.pos = t.pos;
        return add(node);
    }

    // Called when an expression inside brackets is followed by something other than ); a comma
    // there is reported as extra.
    int closing(const Token &open) {
        const int n = int(m_text.size());
        const Token &t = peek();
        if (t.kind == Tok::End)
            return failed(FormulaFault::Syntax, t.pos,
                          QStringLiteral("末尾缺少右括号“)”（与第%1个字符的左括号配对）").arg(open.pos + 1));
        if (t.kind == Tok::Comma)
            return unexpected(t);
        return failed(
            FormulaFault::Syntax, t.pos,
            QStringLiteral("%1的“%2”前缺少右括号“)”或运算符").arg(place(t.pos, n), tokenText(t).toString()));
    }

    // The depth check comes after the name is consumed, so tooDeep reports at the bracket that
    // follows it.
    int parseIif(int depth) {
        const int n = int(m_text.size());
        const Token iif = peek();
        ++m_next;
        if (depth > kMaxDepth)
            return tooDeep();
        if (peek().kind != Tok::LParen)
            return failed(FormulaFault::Syntax, peek().pos,
                          QStringLiteral("%1缺少左括号“(”（iif 写作 iif(条件, 真值, 假值)）")
                              .arg(place(peek().pos, n)));
        const Token open = peek();
        ++m_next;
        int parts[3];
        // With too few or too many parts, as in "iif(a, b)" or "iif(a, b, c, d)", the comma or
        // bracket meets the wrong part and the three-argument message is given.
        for (int k = 0; k < 3; ++k) {
            parts[k] = parseOr(depth + 1);
            if (parts[k] < 0)
                return -1;
            const Token &t = peek();
            const Tok wanted = k < 2 ? Tok::Comma : Tok::RParen;
            if (t.kind == wanted) {
                ++m_next;
                continue;
            }
            if (t.kind == Tok::Comma || t.kind == Tok::RParen)
                return failed(FormulaFault::Syntax, iif.pos,
                              QStringLiteral("%1的 iif 要有三个参数，写作 iif(条件, 真值, 假值)")
                                  .arg(place(iif.pos, n)));
            if (k == 2)
                return closing(open);
            if (t.kind == Tok::End)
                return failed(FormulaFault::Syntax, t.pos,
                              QStringLiteral("末尾缺少 iif 的其余参数和右括号“)”"));
            return failed(FormulaFault::Syntax, t.pos,
                          QStringLiteral("%1的“%2”前缺少逗号“,”或运算符")
                              .arg(place(t.pos, n), tokenText(t).toString()));
        }
        Node node;
        node.op = Op::Iif;
        node.a = parts[0];
        node.b = parts[1];
        node.c = parts[2];
        node.pos = iif.pos;
        return add(node);
    }

    // A prepared value read by the formula: a node reading its slot.
    int preparedRead(int slot, int pos) {
        if (!m_prepared.contains(slot))
            m_prepared.push_back(slot);
        Node node;
        node.op = Op::Item;
        node.slot = slot;
        node.pos = pos;
        return add(node);
    }

    // ytd(item): the sum of a numeric item in the employee's rows of the earlier months of the tax
    // year; its one argument is the item's code.
    int parseYtd() {
        const int n = int(m_text.size());
        const Token call = peek();
        // The caller checked that a bracket follows the name.
        m_next += 2; // the name and its bracket
        const Token arg = peek();
        const auto wrong = [&] {
            return failed(FormulaFault::Syntax, call.pos,
                          QStringLiteral("%1的 ytd 要有一个参数：工资项目的字段名称，写作 ytd(f_gz116)")
                              .arg(place(call.pos, n)));
        };
        // The argument must be exactly one name followed by ), so ytd(a + b) or ytd() is refused
        // with the usage message.
        if (arg.kind != Tok::Name || m_tokens[m_next + 1].kind != Tok::RParen)
            return wrong();
        const auto found = m_byCode.constFind(tokenText(arg).toString().toLower());
        if (found == m_byCode.constEnd())
            return wrong();
        const WageItem &item = m_items.at(*found);
        const int slot = wageSlot(item.code);
        if (item.isText() || slot < 0)
            return failed(
                FormulaFault::TextItem, arg.pos,
                QStringLiteral("%1的%2是说明性文字项目，不能累计").arg(place(arg.pos, n), item.label()));
        m_next += 2; // the item and the closing bracket
        // Each item's year-to-date total has its own prepared slot, kYtdSlot0 plus the item's
        // slot.
        return preparedRead(kYtdSlot0 + slot, call.pos);
    }

    // The closing bracket of a call written as written: false with the fault set when something
    // else stands there.
    bool closeCall(const Token &call, const char *written) {
        // Consumes the ) on success; otherwise the fault names the call and how it is written.
        if (peek().kind == Tok::RParen) {
            ++m_next;
            return true;
        }
        const int n = int(m_text.size());
        fail(FormulaFault::Syntax, call.pos,
             QStringLiteral("%1的 %2 写作 %3")
                 .arg(place(call.pos, n), tokenText(call).toString(), QString::fromUtf8(written)));
        return false;
    }
    int constant(const Decimal &value, int pos) {
        Node node;
        node.op = Op::Const;
        node.value = value;
        node.pos = pos;
        return add(node);
    }
    int choice(int condition, int ifTrue, int ifFalse, int pos) {
        Node node;
        node.op = Op::Iif;
        node.a = condition;
        node.b = ifTrue;
        node.c = ifFalse;
        node.pos = pos;
        return add(node);
    }
    // The closing bracket of a function without arguments.
    bool noArguments(const Token &call) {
        if (peek().kind == Tok::RParen) {
            ++m_next;
            return true;
        }
        const QString name = tokenText(call).toString();
        fail(FormulaFault::Syntax, call.pos,
             QStringLiteral("%1的 %2 没有参数，写作 %3()")
                 .arg(place(call.pos, int(m_text.size())), name, name.toLower()));
        return false;
    }
    // Rates are held as Money, so 8 % is 8.0000, which is 80000 units; reading those units at
    // scale 6 gives 0.080000.
    static Decimal percent(Money rate) { return Decimal::fromScaled(rate.units(), 6); }

    // taxmonths(): the months of the tax year from the employee's first through this one.
    int parseTaxMonths() {
        const Token call = peek();
        // The caller checked that a bracket follows the name.
        m_next += 2;
        if (!noArguments(call))
            return -1;
        return preparedRead(kTaxMonthsSlot, call.pos);
    }

    // special(): the employee's cumulative special additional deductions for the tax month.
    int parseSpecial() {
        const Token call = peek();
        m_next += 2;
        if (!noArguments(call))
            return -1;
        return preparedRead(kSpecialSlot, call.pos);
    }

    // basicytd(): the cumulative basic deduction, 60,000 yuan for an employee with that flag,
    // else a month's basic deduction times taxmonths().
    int parseBasicYtd() {
        const Token call = peek();
        m_next += 2;
        if (!noArguments(call))
            return -1;
        const int months = preparedRead(kTaxMonthsSlot, call.pos);
        const int monthly =
            binary(Op::Mul, constant(m_settings.basicDeduction.toDecimal(), call.pos), months, call.pos);
        return choice(preparedRead(kFlag60kSlot, call.pos), constant(Decimal::fromInt(60000), call.pos),
                      monthly, call.pos);
    }

    // taxytd(x): the tax on the cumulative taxable income x by the bracket table, never below 0.
    int parseTaxYtd(int depth) {
        const Token call = peek();
        m_next += 2;
        if (depth > kMaxDepth)
            return tooDeep();
        if (peek().kind == Tok::RParen)
            return failed(FormulaFault::Syntax, call.pos,
                          QStringLiteral("%1的 taxytd 要有一个参数：累计应纳税所得额，写作 taxytd(数值)")
                              .arg(place(call.pos, int(m_text.size()))));
        // the argument is read once per bracket: a taxytd within it would multiply the work
        if (m_inTaxYtd)
            return failed(FormulaFault::Syntax, call.pos,
                          QStringLiteral("%1的 taxytd 不能写在另一个 taxytd 的参数中")
                              .arg(place(call.pos, int(m_text.size()))));
        // The flag covers only this argument's parse, so taxytd calls side by side stay allowed.
        m_inTaxYtd = true;
        const int x = parseOr(depth + 1);
        m_inTaxYtd = false;
        if (x < 0 || !closeCall(call, "taxytd(数值)"))
            return -1;
        const QList<TaxBracket> &table = m_settings.brackets;
        const auto taxIn = [&](const TaxBracket &b) {
            // Tax within a bracket is x × rate − quick deduction, with the rate taken as a
            // fraction through percent.
            return binary(Op::Sub, binary(Op::Mul, x, constant(percent(b.rate), call.pos), call.pos),
                          constant(b.quick.toDecimal(), call.pos), call.pos);
        };
        // With an empty bracket table, taxytd of anything is the constant 0.
        if (table.isEmpty())
            return constant(Decimal(), call.pos);
        // The last bracket is the fallback, so its upTo is never read.
        int tax = taxIn(table.last());
        for (qsizetype i = table.size() - 2; i >= 0; --i)
            tax = choice(binary(Op::Le, x, constant(table.at(i).upTo.toDecimal(), call.pos), call.pos),
                         taxIn(table.at(i)), tax, call.pos);
        return binary(Op::Max, tax, constant(Decimal(), call.pos), call.pos);
    }

    // The insurance kind a quoted argument names; nullptr with the fault set when the argument
    // is no text or names no kind of the settings.
    const InsuranceKind *kindArgument(const Token &call, const char *written) {
        const int n = int(m_text.size());
        const Token arg = peek();
        if (arg.kind != Tok::Text) {
            fail(FormulaFault::Syntax, call.pos,
                 QStringLiteral("%1的 %2 要以险种名称为参数，写作 %3")
                     .arg(place(call.pos, n), tokenText(call).toString(), QString::fromUtf8(written)));
            return nullptr;
        }
        // The surrounding quotes are stripped and the name trimmed, so ' 养老 ' names the same kind
        // as '养老'.
        const QString name = tokenText(arg).mid(1, arg.len - 2).toString().trimmed();
        const InsuranceKind *kind = m_settings.kind(name);
        if (!kind) {
            fail(FormulaFault::UnknownName, arg.pos,
                 QStringLiteral("%1的“%2”不是社保与个税设置中的险种（现有险种：%3）")
                     .arg(place(arg.pos, n), name, m_settings.kindNames()));
            return nullptr;
        }
        ++m_next;
        return kind;
    }

    // rate('养老') and corprate('养老'): the employee's and the employer's rate of a kind, as a
    // fraction (0.08 for 8 %).
    int parseRate(bool employer) {
        const Token call = peek();
        m_next += 2;
        const char *written = employer ? "corprate('养老')" : "rate('养老')";
        const InsuranceKind *kind = kindArgument(call, written);
        if (!kind || !closeCall(call, written))
            return -1;
        // The rate is copied into the program as a constant at compile time, not read from the
        // row.
        return constant(percent(employer ? kind->employerRate : kind->employeeRate), call.pos);
    }

    // sibase() or sibase('医疗'), and fundbase(): the employee's base held within the limits of
    // the kind (of the first kind on that base when none is named); 0 when he is not insured or
    // pays no housing fund.
    int parseBase(bool fund) {
        const Token call = peek();
        m_next += 2;
        const InsuranceKind *kind = nullptr;
        if (peek().kind == Tok::RParen) {
            // firstKind may return null. Then onFund falls back to fund, and the base goes
            // unbounded.
            kind = m_settings.firstKind(fund);
        } else if (fund) {
            // noArguments fails here because no ) follows; the comma operator returns -1 after
            // setting that fault.
            return noArguments(call), -1;
        } else if (!(kind = kindArgument(call, "sibase() 或 sibase('医疗')"))) {
            return -1;
        }
        if (!closeCall(call, fund ? "fundbase()" : "sibase() 或 sibase('医疗')"))
            return -1;
        // A named kind decides by its own fundBase whether it reads the fund base or the insurance
        // base, whatever function named it.
        const bool onFund = kind ? kind->fundBase : fund;
        int base = preparedRead(onFund ? kFundBaseSlot : kSiBaseSlot, call.pos);
        if (kind && kind->lower > Money())
            base = binary(Op::Max, base, constant(kind->lower.toDecimal(), call.pos), call.pos);
        if (kind && kind->upper > Money())
            base = binary(Op::Min, base, constant(kind->upper.toDecimal(), call.pos), call.pos);
        return choice(preparedRead(onFund ? kFundFlagSlot : kInsuredSlot, call.pos), base,
                      constant(Decimal(), call.pos), call.pos);
    }

    // siround('养老', x): x rounded as the kind's amounts are (to the fen, jiao or yuan, half up
    // or always up).
    int parseSiRound(int depth) {
        const Token call = peek();
        m_next += 2;
        if (depth > kMaxDepth)
            return tooDeep();
        const char *written = "siround('养老', 数值)";
        const InsuranceKind *kind = kindArgument(call, written);
        if (!kind)
            return -1;
        if (peek().kind != Tok::Comma)
            return failed(FormulaFault::Syntax, call.pos,
                          QStringLiteral("%1的 siround 要有两个参数，写作 %2")
                              .arg(place(call.pos, int(m_text.size())), QString::fromUtf8(written)));
        ++m_next;
        const int x = parseOr(depth + 1);
        if (x < 0 || !closeCall(call, written))
            return -1;
        Node node;
        node.op = kind->roundUp ? Op::RoundUp : Op::Round;
        node.a = x;
        node.slot = kind->places;
        node.pos = call.pos;
        return add(node);
    }

    // A call of f: its arguments, a fault when there are too few or too many; round and trunc
    // take places written as a whole number from 0 to 4.
    int parseCall(const Function &f, int depth) {
        const int n = int(m_text.size());
        const Token call = peek();
        m_next += 2; // the name and its bracket
        if (depth > kMaxDepth)
            return tooDeep();
        const QString name = tokenText(call).toString();
        auto wrongCount = [&] {
            return failed(
                FormulaFault::Syntax, call.pos,
                f.maxArgs < 0
                    ? QStringLiteral("%1的 %2 至少要有%3个参数，写作 %4")
                          .arg(place(call.pos, n), name, QStringLiteral("两"), QString::fromUtf8(f.written))
                    : QStringLiteral("%1的 %2 要有%3个参数，写作 %4")
                          .arg(place(call.pos, n), name,
                               f.maxArgs == 1 ? QStringLiteral("一") : QStringLiteral("两"),
                               QString::fromUtf8(f.written)));
        };
        std::vector<int> args;
        std::vector<int> positions;
        // "round()" and the like are refused at once with the count message.
        if (peek().kind == Tok::RParen)
            return wrongCount();
        for (;;) {
            // Each argument's starting position is kept so that the places argument can be pointed
            // at in its own message.
            positions.push_back(peek().pos);
            const int arg = parseOr(depth + 1);
            if (arg < 0)
                return -1;
            args.push_back(arg);
            const Token &t = peek();
            if (t.kind == Tok::Comma) {
                ++m_next;
                continue;
            }
            if (t.kind == Tok::RParen) {
                ++m_next;
                break;
            }
            if (t.kind == Tok::End)
                return failed(FormulaFault::Syntax, t.pos,
                              QStringLiteral("末尾缺少右括号“)”（与第%1个字符的 %2 配对）")
                                  .arg(call.pos + 1)
                                  .arg(name));
            return failed(FormulaFault::Syntax, t.pos,
                          QStringLiteral("%1的“%2”前缺少逗号“,”或右括号“)”")
                              .arg(place(t.pos, n), tokenText(t).toString()));
        }
        if (int(args.size()) < f.minArgs || (f.maxArgs >= 0 && int(args.size()) > f.maxArgs))
            return wrongCount();
        Node node;
        node.op = f.op;
        node.pos = call.pos;
        node.a = args.front();
        if (f.op == Op::Round || f.op == Op::Trunc) {
            // the places: a whole number from 0 to 4, known when the formula is entered
            const int p = args.back();
            // The places must fold to a constant while parsing; a fault raised by that fold, such
            // as a zero divisor, stops the parse.
            const bool known = fold(p);
            if (m_fault.kind != FormulaFault::None)
                return -1;
            const Decimal places = m_nodes[p].value;
            if (!known || places.rounded(0, Decimal::Rounding::TowardZero) != places || places.sign() < 0 ||
                places > Decimal::fromInt(kMaxPlaces))
                return failed(FormulaFault::Syntax, positions.back(),
                              QStringLiteral("%1的 %2 的小数位数应为 0 到 %3 的整数")
                                  .arg(place(positions.back(), n), name)
                                  .arg(kMaxPlaces));
            // A whole number of places N is N.0000 in Money, that is N × 10000 units, so dividing
            // by 10000 gives N; for round(x, 2), that is 20000 / 10000 = 2. The places node stays
            // in m_nodes but is no longer referenced.
            node.slot = int(places.rounded(0, Decimal::Rounding::TowardZero).toMoney().units() / 10000);
            return add(node);
        }
        if (f.op == Op::Abs)
            return add(node);
        // min and max of several: a chain of pairs
        int left = args.front();
        for (size_t k = 1; k < args.size(); ++k)
            left = binary(f.op, left, args[k], call.pos);
        return left;
    }

    // ---- constant folding ----

    // Replaces every part without item reads by its value; refuses a division by a constant 0.
    // Returns whether the node is now a constant.
    bool fold(int i) {
        Node &node = m_nodes[i];
        switch (node.op) {
        case Op::Const:
            return true;
        case Op::Item:
            return false;
        case Op::Iif: {
            // every branch is folded (a constant zero divisor is refused wherever it stands)
            const bool known = fold(node.a);
            fold(node.b);
            fold(node.c);
            if (!known || m_fault.kind != FormulaFault::None)
                return false;
            // the condition is known: the formula is the branch it takes
            m_nodes[i] = m_nodes[m_nodes[i].a].value.isZero() ? m_nodes[m_nodes[i].c] : m_nodes[m_nodes[i].b];
            return m_nodes[i].op == Op::Const;
        }
        default:
            break;
        }
        const bool ca = fold(node.a);
        // Unary operators have no b, which counts as known.
        const bool cb = node.b < 0 || fold(node.b);
        Node &n = m_nodes[i];
        if (n.op == Op::Div && cb && m_nodes[n.b].value.isZero()) {
            fail(FormulaFault::ZeroDivisor, n.pos,
                 QStringLiteral("%1除以零").arg(place(n.pos, int(m_text.size()))));
            return false;
        }
        if (!ca || !cb || m_fault.kind != FormulaFault::None)
            return false;
        const Decimal a = m_nodes[n.a].value;
        const Decimal b = n.b < 0 ? Decimal() : m_nodes[n.b].value;
        Decimal v;
        switch (n.op) {
        case Op::Neg:
            v = -a;
            break;
        case Op::Add:
            v = a + b;
            break;
        case Op::Sub:
            v = a - b;
            break;
        case Op::Mul:
            v = a * b;
            break;
        case Op::Div:
            // The zero check above guarantees the quotient exists.
            v = *a.dividedBy(b);
            break;
        case Op::Eq:
            v = truth(a == b);
            break;
        case Op::Ne:
            v = truth(a != b);
            break;
        case Op::Lt:
            v = truth(a < b);
            break;
        case Op::Gt:
            v = truth(a > b);
            break;
        case Op::Le:
            v = truth(a <= b);
            break;
        case Op::Ge:
            v = truth(a >= b);
            break;
        case Op::Not:
            v = truth(a.isZero());
            break;
        case Op::And:
            v = truth(!a.isZero() && !b.isZero());
            break;
        case Op::Or:
            v = truth(!a.isZero() || !b.isZero());
            break;
        case Op::Round:
            v = a.rounded(n.slot, Decimal::Rounding::HalfAwayFromZero);
            break;
        case Op::Trunc:
            v = a.rounded(n.slot, Decimal::Rounding::TowardZero);
            break;
        case Op::RoundUp:
            v = a.rounded(n.slot, Decimal::Rounding::AwayFromZero);
            break;
        case Op::Abs:
            v = a.abs();
            break;
        case Op::Min:
            // On a tie, Min and Max keep the left operand, as the Min and Max instructions do.
            v = b < a ? b : a;
            break;
        case Op::Max:
            v = b > a ? b : a;
            break;
        default:
            return false;
        }
        n.op = Op::Const;
        n.value = v;
        return true;
    }

    // ---- code ----

    int need(int i) const {
        const Node &n = m_nodes[i];
        switch (n.op) {
        case Op::Const:
        case Op::Item:
            return 1;
        case Op::Neg:
        case Op::Not:
        case Op::Round:
        case Op::Trunc:
        case Op::RoundUp:
        case Op::Abs:
            return need(n.a);
        case Op::And:
        case Op::Or:
            return std::max(need(n.a), need(n.b));
        case Op::Iif:
            return std::max({need(n.a), need(n.b), need(n.c)});
        default:
            return std::max(need(n.a), 1 + need(n.b));
        }
    }

    // Returns the new instruction's index so that a jump can be patched later.
    int put(Code code, int arg = 0, Rel rel = Rel::Eq, int aux = 0) {
        m_program->code.push_back({code, rel, arg, aux});
        return int(m_program->code.size()) - 1;
    }
    // Points the jump at the next instruction to be emitted; a jump patched after the last
    // instruction lands at the program's end, which stops evaluate's loop.
    void patch(int at) { m_program->code[at].arg = int(m_program->code.size()); }
    void patch(const std::vector<int> &jumps) {
        for (const int at : jumps)
            patch(at);
    }
    void pushConstant(const Decimal &value) {
        m_program->constants.push_back(atMoneyScale(value));
        put(Code::PushConst, int(m_program->constants.size()) - 1);
    }

    static bool isComparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }
    // The constant as a whole number of ten-thousandths, when it is one.
    static bool exactUnits(const Node &n, qint64 *units) {
        if (n.op != Op::Const)
            return false;
        const Money m = n.value.toMoney();
        if (!m.isValid() || Decimal::fromMoney(m) != n.value)
            return false;
        *units = m.units();
        return true;
    }

    // Code for a condition that jumps when its truth is when and goes on otherwise; returns the
    // jumps to point at the target. "and" and "or" stop as soon as their left side decides.
    std::vector<int> jumpWhen(int i, bool when) {
        const Node &n = m_nodes[i];
        if (isComparison(n.op)) {
            // Relies on Op::Eq..Ge and Rel sharing their order.
            Rel rel = Rel(int(n.op) - int(Op::Eq));
            if (!when)
                rel = inverse(rel);
            qint64 units;
            const Node &a = m_nodes[n.a], &b = m_nodes[n.b];
            if (a.op == Op::Item && exactUnits(b, &units)) {
                m_program->tests.push_back({a.slot, units, rel});
                return {put(Code::JumpItemCmp, 0, rel, int(m_program->tests.size()) - 1)};
            }
            // A constant on the left, as in "100 < a", is turned into the test a > 100 with the
            // relation mirrored.
            if (b.op == Op::Item && exactUnits(a, &units)) {
                m_program->tests.push_back({b.slot, units, mirrored(rel)});
                return {put(Code::JumpItemCmp, 0, mirrored(rel), int(m_program->tests.size()) - 1)};
            }
            // Otherwise both sides are computed onto the stack, and JumpCmp pops them.
            generate(n.a);
            generate(n.b);
            return {put(Code::JumpCmp, 0, rel)};
        }
        if (n.op == Op::Not)
            return jumpWhen(n.a, !when);
        if (n.op == Op::And || n.op == Op::Or) {
            const bool decidesAlone = n.op == Op::Or; // the truth at which the left side decides
            if (when == decidesAlone) {
                std::vector<int> jumps = jumpWhen(n.a, when);
                const std::vector<int> more = jumpWhen(n.b, when);
                jumps.insert(jumps.end(), more.begin(), more.end());
                return jumps;
            }
            const std::vector<int> decided = jumpWhen(n.a, !when);
            const std::vector<int> jumps = jumpWhen(n.b, when);
            patch(decided);
            return jumps;
        }
        // Any other value is a condition by being nonzero: it is computed, then popped by JumpTrue
        // or JumpFalse.
        generate(i);
        return {put(when ? Code::JumpTrue : Code::JumpFalse)};
    }

    // The terms of a chain of + and - (and unary minus) below node i, each with its sign.
    void terms(int i, bool negative, std::vector<std::pair<int, bool>> *out) const {
        const Node &n = m_nodes[i];
        if (n.op == Op::Add || n.op == Op::Sub) {
            terms(n.a, negative, out);
            terms(n.b, n.op == Op::Sub ? !negative : negative, out);
        } else if (n.op == Op::Neg) {
            terms(n.a, !negative, out);
        } else {
            out->push_back({i, negative});
        }
    }

    // A chain of + and - over items and whole amounts becomes one exact sum in ten-thousandths.
    bool emitSum(int i) {
        std::vector<std::pair<int, bool>> list;
        terms(i, false, &list);
        if (list.size() < 2)
            return false;
        SumPlan plan;
        for (const auto &[node, negative] : list) {
            const Node &n = m_nodes[node];
            if (n.op == Op::Item) {
                (negative ? plan.subtracted : plan.added).push_back(n.slot);
            } else if (n.op == Op::Const) {
                const Money m = n.value.toMoney();
                qint64 sum;
                // Refuses a constant that Money does not hold exactly, or an offset that would
                // overflow 64 bits; __builtin_add_overflow reports the overflow.
                if (!m.isValid() || Decimal::fromMoney(m) != n.value ||
                    __builtin_add_overflow(plan.offset, negative ? -m.units() : m.units(), &sum))
                    return false;
                plan.offset = sum;
            } else {
                return false;
            }
        }
        m_program->sums.push_back(std::move(plan));
        put(Code::Sum, int(m_program->sums.size()) - 1);
        return true;
    }

    // Emits postfix code, so each node leaves exactly one value on the stack.
    void generate(int i) {
        const Node &n = m_nodes[i];
        switch (n.op) {
        case Op::Const:
            pushConstant(n.value);
            return;
        case Op::Item:
            put(Code::PushItem, n.slot);
            return;
        case Op::Add:
        case Op::Sub:
        case Op::Neg:
            if (emitSum(i))
                return;
            break;
        case Op::And:
        case Op::Or: {
            // An and/or used as a value jumps to the kFalse push when false; otherwise it pushes
            // kTrue and jumps over that push.
            const std::vector<int> isFalse = jumpWhen(i, false);
            pushConstant(kTrue);
            const int done = put(Code::Jump);
            patch(isFalse);
            pushConstant(kFalse);
            patch(done);
            return;
        }
        case Op::Iif: {
            // Only the branch taken runs, so a division in the other branch cannot fail at run
            // time.
            const std::vector<int> otherwise = jumpWhen(n.a, false);
            generate(n.b);
            const int done = put(Code::Jump);
            patch(otherwise);
            generate(n.c);
            patch(done);
            return;
        }
        case Op::Round:
        case Op::Trunc:
        case Op::RoundUp:
            generate(n.a);
            put(n.op == Op::Round ? Code::Round : n.op == Op::Trunc ? Code::Trunc : Code::RoundUp, n.slot);
            return;
        case Op::Abs:
            generate(n.a);
            put(Code::Abs);
            return;
        case Op::Min:
        case Op::Max:
            generate(n.a);
            generate(n.b);
            put(n.op == Op::Min ? Code::Min : Code::Max);
            return;
        default:
            break;
        }
        // Reached by Mul, Div, comparisons, Not, and by Add, Sub and Neg when emitSum refused
        // them; unary nodes have b = -1 and push one operand.
        generate(n.a);
        if (n.b >= 0)
            generate(n.b);
        // Indexed by int(op), so the entries follow Op from Const through Not. The Const and Item
        // entries are never used here, because those ops return earlier.
        static const Code codes[] = {Code::PushConst, Code::PushItem, Code::Neg, Code::Add, Code::Sub,
                                     Code::Mul,       Code::Div,      Code::Eq,  Code::Ne,  Code::Lt,
                                     Code::Gt,        Code::Le,       Code::Ge,  Code::Not};
        put(codes[int(n.op)]);
    }

    const QString &m_text;
    const QList<WageItem> &m_items;
    const TaxSettings &m_settings;
    QHash<QString, int> m_byCode;
    std::vector<Token> m_tokens;
    // Index of the next unread token in m_tokens; peek() reads it.
    size_t m_next = 0;
    std::vector<Node> m_nodes;
    QVector<Formula::Read> m_reads;
    QVector<int> m_prepared; // the prepared values read (ytd, taxmonths, special …), each once
    bool m_inTaxYtd = false; // parsing the argument of a taxytd
    // Holds the first fault; fail leaves it unchanged once set.
    FormulaFault m_fault;
    Formula::Program *m_program = nullptr;
};

} // namespace

QString formulaErrorText(FormulaError error) {
    switch (error) {
    case FormulaError::None:
        return QString();
    case FormulaError::ZeroDivisor:
        return QStringLiteral("除数为零");
    case FormulaError::OutOfRange:
        return QStringLiteral("结果超出金额的范围");
    }
    return QString();
}

// A default Formula has no program and reports Empty, so evaluate on it returns OutOfRange.
Formula::Formula() {
    m_fault = {FormulaFault::Empty, 0, QStringLiteral("是空的")};
}

Formula Formula::compile(const QString &text, const QList<WageItem> &items, const TaxSettings &settings) {
    Formula f;
    // Clears the Empty fault set by the constructor, so a successful compile reports no fault.
    f.m_fault = FormulaFault();
    Compiler compiler(text, items, settings);
    f.m_program = compiler.run(&f.m_fault, &f.m_reads, &f.m_prepared);
    return f;
}

FormulaError Formula::evaluate(const WageRow &row, Decimal *value) const {
    // A formula that failed to compile, or was never compiled, yields OutOfRange.
    if (!m_program)
        return FormulaError::OutOfRange;
    const Program &p = *m_program;
    // the stack: a few places on the machine stack, left unset until pushed
    constexpr int kInline = 16;
    union Place {
        Place() {}
        Decimal d;
    } inlineStack[kInline];
    std::vector<Decimal> bigStack;
    Decimal *st = &inlineStack[0].d;
    static_assert(sizeof(Place) == sizeof(Decimal));
    // Deeper programs use a heap vector of constructed Decimals instead of the inline places.
    if (p.depth > kInline) {
        bigStack.resize(size_t(p.depth));
        st = bigStack.data();
    }
    int sp = 0; // the next free place
    const Instr *code = p.code.data();
    const int size = int(p.code.size());
    // The loop runs until pc leaves the code, which a jump patched to the end also does; the
    // single remaining value is then at the stack's bottom.
    for (int pc = 0; pc < size;) {
        const Instr in = code[pc++];
        switch (in.code) {
        case Code::PushConst:
            st[sp++] = p.constants[size_t(in.arg)];
            break;
        case Code::PushItem: {
            // An invalid amount in the row stops evaluation with OutOfRange.
            const Money m = row[size_t(in.arg)];
            if (!m.isValid())
                return FormulaError::OutOfRange;
            st[sp++] = Decimal::fromMoney(m);
            break;
        }
        case Code::Sum: {
            const SumPlan &s = p.sums[size_t(in.arg)];
            // Accumulating in 128 bits lets many 64-bit amounts be added without wrapping. Invalid
            // amounts are collected and checked once after both loops.
            __int128 acc = s.offset;
            bool invalid = false;
            for (const int slot : s.added) {
                const Money m = row[size_t(slot)];
                invalid |= !m.isValid();
                acc += m.units();
            }
            for (const int slot : s.subtracted) {
                const Money m = row[size_t(slot)];
                invalid |= !m.isValid();
                acc -= m.units();
            }
            if (invalid)
                return FormulaError::OutOfRange;
            if (acc >= -std::numeric_limits<qint64>::max() && acc <= std::numeric_limits<qint64>::max()) {
                st[sp++] = Decimal::fromScaled(qint64(acc), 4);
            } else { // beyond 64 bits: in two parts
                // Beyond 64 bits, acc = q × 10^18 + r. q read at scale 4 − 18 = −14 is q × 10^14,
                // and r read at scale 4 is r / 10^4; their sum is acc / 10^4, exactly the amount.
                constexpr qint64 kSplit = 1000000000000000000LL;
                st[sp++] = Decimal::fromScaled(qint64(acc / kSplit), 4 - 18) +
                           Decimal::fromScaled(qint64(acc % kSplit), 4);
            }
            break;
        }
        case Code::Neg:
            st[sp - 1] = -st[sp - 1];
            break;
        case Code::Add:
            // Binary instructions pop the right operand into st[sp] and replace the left one at
            // st[sp - 1] with the result.
            --sp;
            st[sp - 1] = st[sp - 1] + st[sp];
            break;
        case Code::Sub:
            --sp;
            st[sp - 1] = st[sp - 1] - st[sp];
            break;
        case Code::Mul:
            --sp;
            st[sp - 1] = st[sp - 1] * st[sp];
            break;
        case Code::Div: {
            --sp;
            // dividedBy returns no value for a zero divisor that only appears at run time.
            const std::optional<Decimal> q = st[sp - 1].dividedBy(st[sp]);
            if (!q)
                return FormulaError::ZeroDivisor;
            st[sp - 1] = *q;
            break;
        }
        case Code::Eq:
            --sp;
            st[sp - 1] = truth(st[sp - 1].compare(st[sp]) == 0);
            break;
        case Code::Ne:
            --sp;
            st[sp - 1] = truth(st[sp - 1].compare(st[sp]) != 0);
            break;
        case Code::Lt:
            --sp;
            st[sp - 1] = truth(st[sp - 1].compare(st[sp]) < 0);
            break;
        case Code::Gt:
            --sp;
            st[sp - 1] = truth(st[sp - 1].compare(st[sp]) > 0);
            break;
        case Code::Le:
            --sp;
            st[sp - 1] = truth(st[sp - 1].compare(st[sp]) <= 0);
            break;
        case Code::Ge:
            --sp;
            st[sp - 1] = truth(st[sp - 1].compare(st[sp]) >= 0);
            break;
        case Code::Not:
            st[sp - 1] = truth(st[sp - 1].isZero());
            break;
        case Code::Round:
            st[sp - 1] = st[sp - 1].rounded(in.arg, Decimal::Rounding::HalfAwayFromZero);
            break;
        case Code::Trunc:
            st[sp - 1] = st[sp - 1].rounded(in.arg, Decimal::Rounding::TowardZero);
            break;
        case Code::RoundUp:
            st[sp - 1] = st[sp - 1].rounded(in.arg, Decimal::Rounding::AwayFromZero);
            break;
        case Code::Abs:
            st[sp - 1] = st[sp - 1].abs();
            break;
        case Code::Min:
            --sp;
            // Replaces the left operand only when the right is strictly smaller, so on a tie the
            // left stays.
            if (st[sp].compare(st[sp - 1]) < 0)
                st[sp - 1] = st[sp];
            break;
        case Code::Max:
            --sp;
            if (st[sp].compare(st[sp - 1]) > 0)
                st[sp - 1] = st[sp];
            break;
        case Code::JumpFalse:
            if (st[--sp].isZero())
                pc = in.arg;
            break;
        case Code::JumpTrue:
            if (!st[--sp].isZero())
                pc = in.arg;
            break;
        case Code::JumpCmp:
            // After the pop, the left operand is st[sp] and the right is st[sp + 1].
            sp -= 2;
            if (holds(in.rel, st[sp].compare(st[sp + 1])))
                pc = in.arg;
            break;
        case Code::JumpItemCmp: {
            const ItemTest &t = p.tests[size_t(in.aux)];
            const Money m = row[size_t(t.slot)];
            if (!m.isValid())
                return FormulaError::OutOfRange;
            const qint64 u = m.units();
            // Compares integer units with the test's amount, which exactUnits took from an exact
            // Money, so this matches a decimal comparison.
            if (holds(t.rel, u < t.units ? -1 : (u > t.units ? 1 : 0)))
                pc = in.arg;
            break;
        }
        case Code::Jump:
            pc = in.arg;
            break;
        }
    }
    *value = st[0];
    return FormulaError::None;
}

// Runs the decimal evaluation, then converts; a result that Money cannot hold gives OutOfRange and
// leaves *value untouched.
FormulaError Formula::evaluate(const WageRow &row, Money *value) const {
    Decimal d;
    const FormulaError e = evaluate(row, &d);
    if (e != FormulaError::None)
        return e;
    const Money m = d.toMoney();
    if (!m.isValid())
        return FormulaError::OutOfRange;
    *value = m;
    return FormulaError::None;
}
