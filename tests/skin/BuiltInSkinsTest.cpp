/*
 * Loads each built-in skin and checks the items the windows read. Every colour item must parse as
 * an unsigned number. Every picture item must decode as PNG and, where a size is given, have that
 * size. The stretched 中间 picture need only have some width. Each skin's 左边 colour is collected so
 * the three skins can be told apart.
 */
#include "skin/SkinFile.h"
#include "skin/SkinStore.h"

#include <gtest/gtest.h>
#include <QImage>

namespace quellora {
namespace {

// Decodes the named item as PNG; a missing or non-PNG item gives a null image.
QImage Picture(SkinStore &store, const QString &name) {
  QImage image;
  image.loadFromData(store.Item(name), "PNG");
  return image;
}

// Every item the windows read, with the size of each picture (an empty size: any).
TEST(BuiltInSkinsTest, EachSkinHoldsEveryItemTheWindowsRead) {
  const char *const colours[] = {
      "标题颜色",        "左边",           "底边",          "右边",          "窗口底色",
      "组件边框颜色",    "标签文本颜色",   "渐变边框颜色1", "渐变边框颜色2", "渐变边框颜色3",
      "菜单底色",        "点燃颜色",       "渐变条颜色1",   "渐变条颜色2",   "菜单条点燃颜色1",
      "菜单条点燃颜色2", "点燃区边框颜色", "分割条颜色"};
  // The pictures of fixed size. The loops below add, for each of the four states, a 62x21 button,
  // the check box pictures and the 15x15 small buttons, then the 16x16 icons.
  QList<QPair<QString, QSize>> pictures{{QStringLiteral("左上"), {25, 25}},
                                        {QStringLiteral("右上"), {25, 25}},
                                        {QStringLiteral("时钟面板"), {120, 50}},
                                        {QStringLiteral("时钟数字"), {144, 19}},
                                        {QStringLiteral("皮肤预览"), {115, 72}}};
  for (const char *state : {"正常", "点燃", "按下", "禁止"}) {
    const QString s = QString::fromUtf8(state);
    pictures.append({s + QStringLiteral("按钮"), {62, 21}});
    // The check box pictures get an invalid size, so any size passes.
    pictures.append({s + QStringLiteral("选择"), {}});
    pictures.append({s + QStringLiteral("选中"), {}});
    for (const char *n : {"下拉", "关闭", "最小", "更新", "帮助", "打开", "皮肤", "月历", "今日",
                          "时钟", "查看", "刷新", "查询"}) {
      pictures.append({s + QString::fromUtf8(n), {15, 15}});
    }
  }
  for (const char *n : {"确定", "取消", "查看", "添加", "修改", "删除", "密码", "通讯", "记事",
                        "设置", "备份", "恢复", "查询", "导入", "上页", "下页"}) {
    pictures.append({QString::fromUtf8(n) + QStringLiteral("图标"), {16, 16}});
  }

  QList<QByteArray> windowColours;
  for (const QString &file : BuiltInSkinFileNames()) {
    SkinStore store;
    // Only a full load counts here; a short or foreign skin gives another result.
    ASSERT_EQ(store.LoadBytes(BuiltInSkin(file), kSkinVersionText), SkinLoadResult::Loaded);
    for (const char *c : colours) {
      bool ok = false;
      // ok is set only when the whole item reads as an unsigned number.
      store.Item(QString::fromUtf8(c)).toUInt(&ok);
      EXPECT_TRUE(ok) << file.toStdString() << " " << c;
    }
    for (const auto &[name, size] : pictures) {
      const QImage image = Picture(store, name);
      EXPECT_FALSE(image.isNull()) << file.toStdString() << " " << name.toStdString();
      if (size.isValid()) {
        EXPECT_EQ(image.size(), size) << name.toStdString();
      }
    }
    // 中间 is stretched across the title strip, so only a nonzero width is required.
    EXPECT_GT(Picture(store, QStringLiteral("中间")).width(), 0);
    windowColours.append(store.Item(QStringLiteral("左边")));
  }
  // Three skins that look different.
  EXPECT_NE(windowColours[0], windowColours[1]);
  EXPECT_NE(windowColours[1], windowColours[2]);
  EXPECT_NE(windowColours[0], windowColours[2]);
}

}  // namespace
}  // namespace quellora
