/*
 * Checks the summary and body built for a desktop notification from a page's title and text. The
 * capabilities named by the notification service are first reduced to a few flags, and these
 * decide whether the body is escaped and where the page's origin is shown. The later tests cover
 * cutting long texts, the order of cutting and escaping, and the repair of broken UTF-8.
 */
#include "engine/policy/notification_text.h"

#include <gtest/gtest.h>

namespace orvane::engine {
namespace {

constexpr char kOrigin[] = "https://app.orvane.test";
// Holds a link, an image and quotes, so a body passed on unescaped would show up as markup.
constexpr char kAttack[] =
    "Your session ended. <a href=\"file:///etc/passwd\">Sign in again</a> <img src=\"file:///etc/hosts\">";

TEST(NotificationServiceFromTest, ReadsTheCapabilitiesThatMatter) {
  // Capabilities without a flag of their own, such as "actions" and "persistence", have no effect
  // on the result.
  NotificationService plain = NotificationServiceFrom({"actions", "body", "persistence"});
  EXPECT_TRUE(plain.body);
  EXPECT_FALSE(plain.body_markup);
  EXPECT_FALSE(plain.body_hyperlinks);

  NotificationService rich = NotificationServiceFrom({"body", "body-markup", "body-hyperlinks"});
  EXPECT_TRUE(rich.body && rich.body_markup && rich.body_hyperlinks);

  NotificationService none = NotificationServiceFrom({});
  EXPECT_FALSE(none.body || none.body_markup || none.body_hyperlinks);

  // Links are markup: a service that renders them gets escaped text even
  // when it does not name body-markup.
  EXPECT_TRUE(NotificationServiceFrom({"body", "body-hyperlinks"}).body_markup);
}

TEST(ComposeNotificationTextTest, MarkupServiceGetsEscapedBodyUnderTheOrigin) {
  DesktopNotificationText text =
      ComposeNotificationText(kOrigin, "Update ready", kAttack, NotificationServiceFrom({"body", "body-markup"}));
  EXPECT_EQ(text.summary, "Update ready");
  // The origin has the first line to itself, and quotes are escaped along with the angle brackets.
  EXPECT_EQ(text.body,
            "https://app.orvane.test\nYour session ended. &lt;a href=&quot;file:///etc/passwd&quot;&gt;Sign in "
            "again&lt;/a&gt; &lt;img src=&quot;file:///etc/hosts&quot;&gt;");
  EXPECT_EQ(text.body.find('<'), std::string::npos);
}

TEST(ComposeNotificationTextTest, PlainServiceGetsTheTextAsWritten) {
  DesktopNotificationText text =
      ComposeNotificationText(kOrigin, "<b>Hi</b>", "a < b & c", NotificationServiceFrom({"body"}));
  EXPECT_EQ(text.summary, "<b>Hi</b>");  // a summary is never markup
  EXPECT_EQ(text.body, "https://app.orvane.test\na < b & c");
}

TEST(ComposeNotificationTextTest, ServiceWithoutBodyGetsTheOriginInTheSummary) {
  DesktopNotificationText text = ComposeNotificationText(kOrigin, "Update ready", kAttack, NotificationServiceFrom({}));
  // With no body to carry it, the origin moves in front of the title, and the page's text is
  // dropped.
  EXPECT_EQ(text.summary, "https://app.orvane.test: Update ready");
  EXPECT_EQ(text.body, "");
}

TEST(ComposeNotificationTextTest, EmptyBodyShowsTheOriginAlone) {
  // The origin stands without a trailing line break when there is no text to follow it.
  EXPECT_EQ(ComposeNotificationText(kOrigin, "t", "", kUnknownNotificationService).body, "https://app.orvane.test");
}

// When the capabilities are not known, the text is treated as if the service showed a body and
// read markup in it.
TEST(ComposeNotificationTextTest, UnknownServiceIsEscapedFor) {
  EXPECT_EQ(ComposeNotificationText(kOrigin, "t", "<i>x</i>", kUnknownNotificationService).body,
            "https://app.orvane.test\n&lt;i&gt;x&lt;/i&gt;");
}

TEST(ComposeNotificationTextTest, LongTextsAreCutAtACharacter) {
  std::string title(kMaxNotificationTitleChars, 'T');
  std::string body;
  for (size_t i = 0; i < kMaxNotificationBodyChars + 10; ++i) body += "\u00e9";  // two bytes each
  // Limits count characters, not bytes: the kept body is twice kMaxNotificationBodyChars bytes
  // long. The ellipsis is added on top of the limit.
  DesktopNotificationText text = ComposeNotificationText(kOrigin, title + "X", body, NotificationServiceFrom({"body"}));
  EXPECT_EQ(text.summary, title + "\u2026");
  std::string kept;
  for (size_t i = 0; i < kMaxNotificationBodyChars; ++i) kept += "\u00e9";
  EXPECT_EQ(text.body, std::string(kOrigin) + "\n" + kept + "\u2026");
  // A title of exactly the limit is kept whole.
  EXPECT_EQ(ComposeNotificationText(kOrigin, title, "", NotificationServiceFrom({"body"})).summary, title);
}

TEST(ComposeNotificationTextTest, EscapingComesAfterTheCut) {
  // The cut counts the page's characters, so an entity is never cut in half.
  std::string body(kMaxNotificationBodyChars - 1, 'a');
  DesktopNotificationText text =
      ComposeNotificationText(kOrigin, "t", body + "&&&", NotificationServiceFrom({"body", "body-markup"}));
  // The body is two characters over the limit, so one of the three ampersands survives. It then
  // grows to five characters, which the limit no longer counts.
  EXPECT_EQ(text.body, std::string(kOrigin) + "\n" + body + "&amp;\u2026");
}

TEST(ComposeNotificationTextTest, InvalidUtf8IsRepaired) {
  // One text has a byte that can't occur in UTF-8, the other ends inside a two-byte character;
  // each becomes one U+FFFD.
  DesktopNotificationText text = ComposeNotificationText(kOrigin, "a\xff", "b\xc3", NotificationServiceFrom({"body"}));
  EXPECT_EQ(text.summary, "a\ufffd");
  EXPECT_EQ(text.body, std::string(kOrigin) + "\nb\ufffd");
}

}  // namespace
}  // namespace orvane::engine
