// BIOS key codes of typed characters, US keyboard layout, scan code set 1.
#include "platform/keys.h"

namespace pc {
namespace {

// Scan codes of the printable ASCII characters 20h-7Eh, shifted or not.
constexpr uint8_t kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

}  // namespace

uint8_t scan_code_of(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x20 && u <= 0x7E) ? kPrintableScan[u - 0x20] : 0;
}

uint16_t key_of_char(char c) {
  switch (c) {
    case '\r':
    case '\n':
      return kKeyEnter;
    case '\t':
      return kKeyTab;
    case '\b':
    case 0x7F:
      return kKeyBackspace;
    case 0x1B:
      return kKeyEsc;
    default:
      break;
  }
  const auto u = static_cast<unsigned char>(c);
  if (u >= 1 && u <= 26) return ctrl_key(char('A' + u - 1));
  return uint16_t(scan_code_of(c) << 8 | u);
}

uint16_t alt_key(char letter) {
  // Alt with the digit row gives scan codes 78h-83h instead of the keys' own.
  if (letter >= '1' && letter <= '9') return uint16_t((0x78 + letter - '1') << 8);
  if (letter == '0') return 0x8100;
  if (letter == '-') return 0x8200;
  if (letter == '=') return 0x8300;
  return uint16_t(scan_code_of(letter) << 8);
}

uint16_t ctrl_key(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return uint16_t(scan_code_of(letter) << 8 | (letter - 'A' + 1));
}

}  // namespace pc
